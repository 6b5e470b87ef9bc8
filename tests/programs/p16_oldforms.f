C     Older forms: type*length declarations, IMPLICIT DOUBLE PRECISION,
C     CHARACTER*(*) dummies, adjustable arrays, EQUIVALENCE of arrays at
C     an offset, ASSIGN of a FORMAT label, DO with a comma and a REAL
C     index, continuation lines, a FUNCTION with ENTRY, specific
C     intrinsic names, Hollerith editing, PAUSE and STOP.
      PROGRAM OLD
      IMPLICIT DOUBLE PRECISION (D)
      INTEGER*2 I2
      REAL*8 R8
      LOGICAL*1 L1
      COMPLEX*16 Z16
      CHARACTER*6 NAME, C2*3
      INTEGER IA(6), IB(3), M(2,3), NF
      REAL X
      EQUIVALENCE (IA(3), IB(1))
      DATA NAME /'FORTRA'/, IA /6*0/
      DATA NF /0/
      I2 = 300
      R8 = 1.0D0 / 3.0D0
      L1 = .TRUE.
      Z16 = (1.0D0, -1.0D0)
      DPI = 4.0D0 * DATAN(1.0D0)
      WRITE (6, 100) I2, R8, L1, Z16
  100 FORMAT (1X, 'STAR KINDS', I5, F12.8, L2,
     &        2F6.2)
      WRITE (6, 101) DPI
  101 FORMAT (1X, 'IMPLICIT DOUBLE', F18.14)
      IB(2) = 5
      WRITE (6, 102) IA
  102 FORMAT (1X, 'EQUIVALENCE', 6I3)
      IF (IA(4) .NE. 5) NF = NF + 1
      CALL SHOUT(NAME, C2)
      WRITE (6, '(1X, A, A, 1X, A)') 'CHARACTER*(*) ', NAME, C2
      IF (C2 .NE. 'FOR') NF = NF + 1
      CALL FILLM(M, 2, 3)
      WRITE (6, 103) M
  103 FORMAT (1X, 'ADJUSTABLE', 6I4)
      IF (M(2,3) .NE. 23) NF = NF + 1
      ASSIGN 104 TO IFMT
      WRITE (6, IFMT) 7
  104 FORMAT (1X, 'ASSIGNED FORMAT', I3)
      K = 0
      DO 10, X = 0.5, 2.0, 0.5
         K = K + 1
   10 CONTINUE
      WRITE (6, 105) K
  105 FORMAT (1X, 'REAL DO INDEX', I3)
      IF (K .NE. 4) NF = NF + 1
      WRITE (6, 106) AREA(2.0), PERIM(2.0)
  106 FORMAT (1X, 'FUNCTION ENTRY', 2F8.3)
      WRITE (6, 107) IABS(-3), MIN0(4, 2, 8), AMAX1(1.0, 3.5),
     &   FLOAT(7), IFIX(7.9), SNGL(R8), DSQRT(4.0D0)
  107 FORMAT (1X, 'SPECIFIC', 2I3, 2F6.2, I3, F8.5, F6.2)
      CALL HOLL(NF)
      PAUSE
      PAUSE 17
      PAUSE 'AGAIN'
      WRITE (6, '(1X, A)') 'AFTER PAUSE'
      IF (NF .EQ. 0) THEN
         WRITE (6, '(A)') 'OK'
      ELSE
         WRITE (6, '(A, I3)') 'FAIL', NF
      END IF
      STOP
      END

      SUBROUTINE SHOUT(S, T)
      CHARACTER*(*) S, T
      T = S(1:LEN(T))
      END

      SUBROUTINE FILLM(M, N1, N2)
      INTEGER N1, N2, M(N1, N2)
      DO 20 J = 1, N2
      DO 20 I = 1, N1
         M(I, J) = 10 * I + J
   20 CONTINUE
      END

      REAL FUNCTION AREA(R)
      AREA = R * R
      RETURN
      ENTRY PERIM(R)
      PERIM = 4.0 * R
      END

      SUBROUTINE HOLL(NF)
      CHARACTER*9 C
      WRITE (C, 108)
  108 FORMAT (9HHOLLERITH)
      WRITE (6, 109) C
  109 FORMAT (1X, 6HFORMAT, 1X, A)
      IF (C .NE. 'HOLLERITH') NF = NF + 1
      END
