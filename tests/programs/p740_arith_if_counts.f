C     Arithmetic IFs of every label pattern (the next statement as one,
C     two or none of the targets, targets shared), two in a row, inside
C     loops and on REAL values: each way is taken and counted.
      PROGRAM ARIFS
      INTEGER N(12), I, K, J, IOK
      REAL X
      DO 1 I = 1, 12
    1 N(I) = 0
      DO 100 J = -2, 2
        K = J
C       Two in a row, the first with equal first and third labels.
        IF (K) 30, 10, 30
   10   CONTINUE
        IF (K - 4) 20, 40, 20
   30   N(1) = N(1) + 1
   40   N(2) = N(2) + 1
   20   N(3) = N(3) + 1
C       The negative label is the next statement.
        IF (K) 41, 42, 43
   41   N(4) = N(4) + 1
        GOTO 44
   42   N(5) = N(5) + 1
        GOTO 44
   43   N(6) = N(6) + 1
   44   CONTINUE
C       The zero label is the next statement.
        IF (K) 52, 51, 53
   51   N(7) = N(7) + 1
        GOTO 54
   52   N(8) = N(8) + 10
        GOTO 54
   53   N(8) = N(8) + 100
   54   CONTINUE
C       The positive label is the next statement, on a REAL value.
        X = 0.5 * K
        IF (X) 62, 63, 61
   61   N(9) = N(9) + 1
        GOTO 64
   62   N(10) = N(10) + 1
        GOTO 64
   63   N(10) = N(10) + 100
   64   CONTINUE
C       No label is the next statement; reached also by a jump first.
        IF (J .EQ. 2) GOTO 72
        IF (K) 72, 73, 74
   71   N(11) = N(11) + 1000
   72   N(11) = N(11) + 1
        GOTO 75
   73   N(11) = N(11) + 10
        GOTO 75
   74   N(12) = N(12) + 1
        IF (K - 5) 75, 71, 71
   75   CONTINUE
  100 CONTINUE
      PRINT *, (N(I), I = 1, 6)
      PRINT *, (N(I), I = 7, 12)
      IOK = 1
      IF (N(1) .NE. 4 .OR. N(2) .NE. 4 .OR. N(3) .NE. 5) IOK = 0
      IF (N(4) .NE. 2 .OR. N(5) .NE. 1 .OR. N(6) .NE. 2) IOK = 0
      IF (N(7) .NE. 1 .OR. N(8) .NE. 220) IOK = 0
      IF (N(9) .NE. 2 .OR. N(10) .NE. 102) IOK = 0
      IF (N(11) .NE. 13 .OR. N(12) .NE. 1) IOK = 0
      IF (IOK .EQ. 1) PRINT '(A)', 'OK'
      END
