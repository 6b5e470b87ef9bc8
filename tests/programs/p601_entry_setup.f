C     The set-up of each entry point of a procedure with ENTRY
C     statements: adjustable dummies whose bounds are another entry's
C     dummies, automatic arrays sized by an argument of every entry or
C     of one, and code before an ENTRY that runs on into the part after
C     it.  Each entry sets up only what its own arguments allow.
      PROGRAM P601
      INTEGER IR(4), JR(3,3), NBAD, IS, K
      COMMON /C601/ N, MODE
      NBAD = 0
      IR = 0
      N = 2
      CALL EN1(IR)
      PRINT *, 'EN1', IR
      IF (ANY(IR .NE. (/0, 0, 0, 7/))) NBAD = NBAD + 1
      JR = 0
      CALL EN3(JR, 3)
      PRINT *, 'EN3', JR
      IF (JR(3,3) .NE. 7 .OR. SUM(JR) .NE. 7) NBAD = NBAD + 1
C     Automatic arrays: the primary entry and the ENTRY each size theirs.
      CALL AUTO1(5, IS)
      PRINT *, 'AUTO1', IS
      IF (IS .NE. 15) NBAD = NBAD + 1
      CALL AUTO2(4, 10, IS)
      PRINT *, 'AUTO2', IS
      IF (IS .NE. 50) NBAD = NBAD + 1
      CALL AUTO3(3, IS)
      PRINT *, 'AUTO3', IS
      IF (IS .NE. 103) NBAD = NBAD + 1
C     The code before the ENTRY runs on through it.
      K = 0
      CALL THRU1(K)
      PRINT *, 'THRU1', K
      IF (K .NE. 11) NBAD = NBAD + 1
      K = 0
      CALL THRU2(K, 6)
      PRINT *, 'THRU2', K
      IF (K .NE. 10) NBAD = NBAD + 1
      IF (NBAD .EQ. 0) THEN
        PRINT '(A)', 'OK'
      ELSE
        PRINT '(A,I3)', 'FAILED', NBAD
      END IF
      END

      SUBROUTINE EN1(IY)
      COMMON /C601/ N, MODE
      INTEGER IY(N, N)
      INTEGER IZ(NN, NN)
      MODE = 1
      ENTRY EN3(IZ, NN)
      IF (MODE .EQ. 1) THEN
        IY(N, N) = 7
        MODE = 0
      ELSE
        IZ(NN, NN) = 7
      END IF
      END

      SUBROUTINE AUTO1(M, IS)
      INTEGER W(M)
      CHARACTER*(M) C
      DO 10 I = 1, M
        W(I) = I
   10 CONTINUE
      IS = SUM(W)
      RETURN
      ENTRY AUTO2(L, M, IS)
      C = 'ABCDEFGHIJ'
      DO 20 I = 1, M
        W(I) = L + 1
   20 CONTINUE
      IS = SUM(W) + LEN(C) - M + INDEX(C, 'J') * 0
      END

      SUBROUTINE AUTO3(M, IS)
      INTEGER W(M)
      DO 30 I = 1, M
        W(I) = I * 10
   30 CONTINUE
      IS = 40
      ENTRY AUTO4(M, IS)
      IS = IS + SUM(W(1:M)) + 3
      END

      SUBROUTINE THRU1(K)
      K = K + 1
      ENTRY THRU2(K, L)
      K = K + 10
      IF (K .EQ. 10) K = K + 0 * L
      END
