! The Fortran 77 program of f77_statements.f in free form, its FORMAT
! statement given as character constants in the I/O statements.
! units: main sub1 sub2 fun1 cfun dfun init
  PROGRAM MAIN
  IMPLICIT INTEGER (I-N), REAL (A-H, O-Z)
  INTEGER N
  PARAMETER (N = 10, PI = 3.14159)
  INTEGER I, J, K, IA(N), IB(N, 2)
  REAL X, Y, Z, RA(0:N)
  DOUBLE PRECISION D, DA(3)
  COMPLEX C
  LOGICAL L, LA(2)
  CHARACTER*10 S, T*5, SA(3)*4
  CHARACTER CH
  DIMENSION W(5), V(2, 3)
  COMMON /BLK/ X, Y
  COMMON Z, // W
  EQUIVALENCE (IA(1), IB(1, 1)), (D, DA(1))
  EXTERNAL SUB1, FUN1
  INTRINSIC SIN, COS
  SAVE /BLK/, K
  DATA I, J /1, 2/, LA /.TRUE., .FALSE./
  DATA (RA(I), I = 0, N) /11*0.0/
  DATA S /'HELLO'/, C /(1.0, -2.0)/
  STF(A, B) = A * B + 1.0
  INTEGER FUN1
! Assignments and expressions.
  X = 1.0
  Y = -2.5E-3
  Z = X ** 2 + Y * (X - Y) / 3.0
  D = 1.0D0 + X
  C = (0.0, 1.0) * C
  L = X .GT. Y .AND. .NOT. (Y .EQ. Z) .OR. X .LE. 0.0
  L = L .EQV. LA(1) .NEQV. LA(2)
  S = 'AB' // 'CD'
  T = S(2:4)
  CH = S(I:I)
  K = MOD(J, 3) + INT(STF(X, Y))
  IA(J + 1) = FUN1(K)
! Branches.
  ASSIGN 100 TO K
  GO TO K, (100, 200)
100   CONTINUE
  GO TO (200, 300), J
  GOTO 200
200   IF (X) 300, 300, 400
300   IF (L) X = 2.0
400   IF (X .GT. 1.0) THEN
  Y = 1.0
  ELSE IF (X .LT. 0.0) THEN
  Y = -1.0
  ELSE
  Y = 0.0
  END IF
! Loops.
  DO 10 I = 1, N
  IA(I) = I
10   CONTINUE
  DO 20 I = N, 1, -1
  DO 20 J = 1, 2
  IB(I, J) = I + J
20   CONTINUE
  DO 30, X = 0.0, 1.0, 0.5
30   Y = Y + X
! Input and output.
  OPEN (UNIT = 7, FILE = 'f77.dat', STATUS = 'UNKNOWN', &
      &      ACCESS = 'SEQUENTIAL', FORM = 'FORMATTED', ERR = 900, &
      &      IOSTAT = K)
  WRITE (7, '(1X, I5, F10.3, 2X, A10)') I, X, S
  WRITE (7, *) (IA(I), I = 1, N)
  REWIND 7
  READ (7, '(1X, I5, F10.3, 2X, A10)', END = 900) I, X, S
  READ (7, *, ERR = 900) J
  BACKSPACE 7
  BACKSPACE (UNIT = 7)
  ENDFILE 7
  REWIND (7)
  INQUIRE (UNIT = 7, EXIST = L, OPENED = LA(1), NAME = S)
  INQUIRE (FILE = 'f77.dat', NUMBER = K)
  CLOSE (7, STATUS = 'DELETE')
  PRINT *, 'DONE', X
  PRINT '(1X, I5)', I
  READ *, Y
  READ '(I5)', I
  WRITE (*, '(A, I5)') 'K = ', K
  CALL SUB1(X, *900, *910)
  CALL SUB2
  PAUSE 'WAIT'
900   STOP
910   STOP 1
  END
!
  SUBROUTINE SUB1(A, *, *)
  REAL A
  IF (A .GT. 0.0) RETURN 1
  ENTRY SUB1E(A)
  A = A + 1.0
  RETURN 2
  END
!
  SUBROUTINE SUB2
  COMMON /BLK/ P, Q
  P = Q
  RETURN
  END
!
  INTEGER FUNCTION FUN1(M)
  INTEGER M
  FUN1 = M * 2
  END
!
  CHARACTER*(*) FUNCTION CFUN(S)
  CHARACTER*(*) S
  CFUN = S
  END
!
  DOUBLE PRECISION FUNCTION DFUN(X)
  DOUBLE PRECISION X
  DFUN = DSQRT(X)
  RETURN
  END
!
  BLOCK DATA INIT
  COMMON /BLK/ X, Y
  DATA X, Y /1.0, 2.0/
  END
!
