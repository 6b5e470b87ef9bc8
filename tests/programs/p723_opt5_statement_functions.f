C     Statement functions of two dummies referenced in DO loops, whose
C     results the optimizer keeps in registers across the loop (at
C     -qasti=opt5 a REAL*4 value may be kept in REAL*8): a constant
C     first argument, a running sum through one, one calling another.
      PROGRAM PSTF
      DIMENSION S(4), Y(4), H(4), W(4)
      Z(I,K) = H(I)+S(K)
      D(I,K) = Z(I,K)*2.0 - H(K)
      NBAD = 0
      DO 5 J = 1, 4
        S(J) = REAL(J)
        H(J) = 0.5*REAL(J)
    5 CONTINUE
      DO 10 K = 1, 4
        Y(K) = Z(1,K)
   10 CONTINUE
      PRINT '(4F7.2)', Y
      IF (Y(1).NE.1.5 .OR. Y(4).NE.4.5) NBAD = NBAD + 1
      T = 0.0
      DO 20 K = 1, 4
        T = T + Z(K,5-K)
   20 CONTINUE
      PRINT '(F7.2)', T
      IF (T.NE.15.0) NBAD = NBAD + 1
      DO 30 K = 1, 4
        W(K) = 0.0
        DO 25 L = 1, 2
          W(K) = W(K) + D(L,K)
   25   CONTINUE
   30 CONTINUE
      PRINT '(4F7.2)', W
      IF (W(1).NE.6.0 .OR. W(4).NE.15.0) NBAD = NBAD + 1
      IF (NBAD.EQ.0) PRINT '(A)', 'OK'
      END
