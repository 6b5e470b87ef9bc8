C     FORTRAN 77: COMMON (named and blank), EQUIVALENCE, DATA, PARAMETER,
C     SAVE, IMPLICIT, statement functions, EXTERNAL, INTRINSIC, ENTRY,
C     BLOCK DATA, DOUBLE PRECISION and Hollerith-free formats.
      PROGRAM F77
      IMPLICIT INTEGER (I-N), REAL (A-H, O-Z)
      PARAMETER (NMAX = 5)
      COMMON /BLK/ IA(NMAX), X
      COMMON IB, Y
      DIMENSION JJ(2)
      INTEGER K4
      REAL R4
      EQUIVALENCE (K4, JJ(1))
      DOUBLE PRECISION DD
      EXTERNAL TWICE
      INTRINSIC SQRT
      DATA IFAIL /0/
      SQ(T) = T * T + 1.0
      CALL FILL
      ISUM = 0
      DO 10 I = 1, NMAX
         ISUM = ISUM + IA(I)
   10 CONTINUE
      WRITE (6, 100) 'COMMON SUM', ISUM, X
  100 FORMAT (1X, A, I6, F8.2)
      IF (ISUM .NE. 15) IFAIL = IFAIL + 1
      IB = 7
      Y = 2.5
      CALL BLANK(IRES)
      WRITE (6, 101) 'BLANK COMMON', IRES
  101 FORMAT (1X, A, I6)
      IF (IRES .NE. 17) IFAIL = IFAIL + 1
      JJ(1) = 0
      JJ(2) = 0
      K4 = 42
      WRITE (6, 101) 'EQUIVALENCE', JJ(1)
      IF (JJ(1) .NE. 42) IFAIL = IFAIL + 1
      R4 = SQ(3.0)
      WRITE (6, 102) 'STATEMENT FUNCTION', R4
  102 FORMAT (1X, A, F8.3)
      IF (ABS(R4 - 10.0) .GT. 1.0E-5) IFAIL = IFAIL + 1
      R4 = APPLY(TWICE, 4.0)
      WRITE (6, 102) 'EXTERNAL', R4
      IF (ABS(R4 - 8.0) .GT. 1.0E-5) IFAIL = IFAIL + 1
      R4 = APPLY(SQRT, 16.0)
      WRITE (6, 102) 'INTRINSIC', R4
      CALL COUNT1(N1)
      CALL COUNT1(N1)
      CALL COUNT2(N2)
      WRITE (6, 103) 'SAVE AND ENTRY', N1, N2
  103 FORMAT (1X, A, 2I4)
      IF (N1 .NE. 2 .OR. N2 .NE. 13) IFAIL = IFAIL + 1
      DD = 1.0D0 / 7.0D0
      WRITE (6, 104) 'DOUBLE', DD
  104 FORMAT (1X, A, D24.15)
      CALL BDCHK(IFAIL)
      IF (IFAIL .EQ. 0) THEN
         WRITE (6, '(A)') 'OK'
      ELSE
         WRITE (6, '(A,I3)') 'FAIL', IFAIL
      END IF
      END

      SUBROUTINE FILL
      COMMON /BLK/ IA(5), X
      DO 20 I = 1, 5
         IA(I) = I
   20 CONTINUE
      X = 3.75
      END

      SUBROUTINE BLANK(IRES)
      COMMON IB, Y
      IRES = IB + INT(Y * 4.0)
      END

      REAL FUNCTION TWICE(A)
      TWICE = 2.0 * A
      END

      REAL FUNCTION APPLY(F, A)
      EXTERNAL F
      APPLY = F(A)
      END

      SUBROUTINE COUNT1(N)
      SAVE ICNT
      DATA ICNT /0/
      ICNT = ICNT + 1
      N = ICNT
      RETURN
      ENTRY COUNT2(N)
      N = ICNT + 11
      END

      SUBROUTINE BDCHK(IFAIL)
      COMMON /INIT/ K, V(3)
      WRITE (6, 105) 'BLOCK DATA', K, V
  105 FORMAT (1X, A, I4, 3F6.2)
      IF (K .NE. 9 .OR. V(3) .NE. 0.5) IFAIL = IFAIL + 1
      END

      BLOCK DATA INITS
      COMMON /INIT/ K, V(3)
      DATA K /9/, V /2*1.25, 0.5/
      END
