      INTEGER FUNCTION SUMLOOP()
      INTEGER I, S
      S = 0
      DO I = 1, 10, 3
        S = S + I
      END DO
      SUMLOOP = S
      END
      INTEGER FUNCTION COUNT0()
      INTEGER I, N
      N = 0
      DO I = 5, 1
        N = N + 1
      END DO
      COUNT0 = N
      END
      INTEGER FUNCTION DOWHILE()
      INTEGER I, N
      N = 0
      I = 0
      DO WHILE (I .LT. 10)
        I = I + 1
        IF (MOD(I, 2) .EQ. 0) CYCLE
        IF (I .GT. 7) EXIT
        N = N + I
      END DO
      DOWHILE = N
      END
      INTEGER FUNCTION NESTED()
      INTEGER J, K, N
      N = 0
      OUTER: DO J = 1, 3
        DO K = 1, 3
          IF (K .EQ. 2) CYCLE OUTER
          N = N + 1
        END DO
      END DO OUTER
      NESTED = N
      END
