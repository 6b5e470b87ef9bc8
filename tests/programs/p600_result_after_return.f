C     A function's result after a function whose last statement is
C     RETURN: each unit returns its own result, whatever kind of
C     result the unit before it had.
      PROGRAM P600
      INTEGER NBAD, K1, K2, K3, K4
      REAL FF, X
      DOUBLE PRECISION DD, D
      LOGICAL LL, L
      INTEGER*2 K2S, IS
      NBAD = 0
      X = FF(3.0)
      PRINT *, 'FF', X
      IF (X .NE. 4.0) NBAD = NBAD + 1
      D = DD(2.5D0)
      PRINT *, 'DD', D
      IF (D .NE. 5.0D0) NBAD = NBAD + 1
      L = LL(7)
      PRINT *, 'LL', L
      IF (.NOT. L) NBAD = NBAD + 1
      IS = K2S(6)
      PRINT *, 'K2S', IS
      IF (IS .NE. 18) NBAD = NBAD + 1
      PRINT *, 'K', K1(1), K2(2), K3(3), K4(4)
      IF (K1(1) .NE. 2 .OR. K2(2) .NE. 4) NBAD = NBAD + 1
      IF (K3(3) .NE. 6 .OR. K4(4) .NE. 8) NBAD = NBAD + 1
      IF (NBAD .EQ. 0) THEN
        PRINT '(A)', 'OK'
      ELSE
        PRINT '(A,I3)', 'FAILED', NBAD
      END IF
      END
      FUNCTION K1(I)
      K1 = I + 1
      RETURN
      END
      FUNCTION FF(R)
      FF = R + 1.0
      END
      FUNCTION K2(I)
      K2 = I + 2
      IF (I .GT. 100) RETURN
      RETURN
      END
      DOUBLE PRECISION FUNCTION DD(R)
      DOUBLE PRECISION R
      DD = R * 2
      END
      FUNCTION K3(I)
      K3 = I + 3
      RETURN
      END
      LOGICAL FUNCTION LL(I)
      LL = I .GT. 5
      END
      FUNCTION K4(I)
      K4 = I * 2
      RETURN
      END
      INTEGER*2 FUNCTION K2S(I)
      K2S = I * 3
      END
