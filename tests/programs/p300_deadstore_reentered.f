C     An initialisation ahead of a loop that conditional GO TOs
C     re-enter stays: the loop's pre-header lies on every path from it.
      PROGRAM P300
      INTEGER K, M
      CALL S( 3, K )
      PRINT *, K
      CALL T( 4, M )
      PRINT *, M
      PRINT '(A)', 'OK'
      END
      SUBROUTINE S( N, K )
      INTEGER N, K, L1, IS
      K = 0
      L1 = 1
   10 CONTINUE
      IF( L1.GT.N ) RETURN
      K = K + 1
      L1 = L1 + 1
      IF( K.LT.0 ) GO TO 10
      IS = 0
      IF( K.LT.0 ) GO TO 10
      IF( IS.EQ.2 ) K = K + 7
      IF( K.LT.100 ) GO TO 10
      END
C     The same with a local counter whose value leaves through M.
      SUBROUTINE T( N, M )
      INTEGER N, M, I, J, L
      J = 5
      I = 0
   20 CONTINUE
      I = I + 1
      IF( I.GT.N ) GO TO 30
      L = 0
      IF( J.LT.0 ) GO TO 20
      IF( L.EQ.1 ) J = J + 1
      J = J + I
      IF( J.LT.1000 ) GO TO 20
   30 M = J
      END
