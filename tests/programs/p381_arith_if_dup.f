C     An arithmetic IF on the difference of two values just computed:
C     each of its tests reads the difference, never one operand.
      PROGRAM P381
      DOUBLE PRECISION D
      REAL X, Y
      D = 3.5D0
      IA = IDINT(D**2.5)
      IB = D**2.5
      IF (IA - IB) 20, 10, 20
   10 PRINT *, 'EQUAL', IA, IB
      IA = 7
      IB = 9
      IF (IA - IB) 30, 20, 20
   30 PRINT *, 'LESS'
      IA = 9
      IB = 7
      IF (IA - IB) 20, 20, 40
   40 PRINT *, 'GREATER'
      X = 2.5
      Y = X * 2.0
      IF (X - Y) 50, 20, 20
   50 PRINT *, 'REAL LESS'
      PRINT '(A)', 'OK'
      STOP
   20 PRINT *, 'WRONG BRANCH'
      END
