C     A subroutine taking CHARACTER variables calls an INTEGER function;
C     with automatic inlining the function goes into the subroutine and
C     the subroutine, function and all, into the main program.
      PROGRAM PNEST
      CHARACTER SIDE, OP, KIND
      DOUBLE PRECISION V( 3, 2 ), RES( 2 )
      INTEGER NBAD
      DATA V / 1.0D0, -4.0D0, 2.0D0, 0.5D0, 3.0D0, -6.0D0 /
      SIDE = 'U'
      OP = 'N'
      KIND = 'U'
      NBAD = 0
      CALL NORMS( SIDE, OP, KIND, 3, 2, V, 3, RES )
      PRINT '(2F8.2)', RES
      IF( RES( 1 ).NE.6.0D0 .OR. RES( 2 ).NE.16.5D0 ) NBAD = NBAD + 1
      OP = 'T'
      CALL NORMS( SIDE, OP, KIND, 3, 1, V, 3, RES )
      PRINT '(2F8.2)', RES
      IF( RES( 1 ).NE.4.0D0 .OR. RES( 2 ).NE.0.0D0 ) NBAD = NBAD + 1
      IF( NBAD.EQ.0 ) PRINT '(A)', 'OK'
      END
      SUBROUTINE NORMS( SIDE, OP, KIND, N, NC, V, LDV, RES )
      CHARACTER SIDE, OP, KIND
      INTEGER N, NC, LDV, I, J, IM, IBIGGEST
      DOUBLE PRECISION V( LDV, * ), RES( 2 ), T
      LOGICAL UP, PLAIN, UNI
      EXTERNAL IBIGGEST
      UP = SIDE.EQ.'U'
      PLAIN = OP.EQ.'N'
      UNI = KIND.EQ.'U'
      RES( 1 ) = 0.0D0
      DO 10 J = 1, NC
         IM = IBIGGEST( N, V( 1, J ), 1 )
         RES( 1 ) = MAX( RES( 1 ), ABS( V( IM, J ) ) )
   10 CONTINUE
      RES( 2 ) = 0.0D0
      DO 30 J = 1, NC
         DO 20 I = 1, N
            T = 0.0D0
            IF( UP .AND. PLAIN .AND. UNI ) T = ABS( V( I, J ) )
            RES( 2 ) = RES( 2 ) + T
   20    CONTINUE
   30 CONTINUE
      END
      INTEGER FUNCTION IBIGGEST( N, X, INC )
      INTEGER N, INC, I
      DOUBLE PRECISION X( * ), BIG
      IBIGGEST = 1
      IF( INC.EQ.1 ) THEN
         BIG = ABS( X( 1 ) )
         DO 10 I = 2, N
            IF( ABS( X( I ) ).GT.BIG ) THEN
               IBIGGEST = I
               BIG = ABS( X( I ) )
            END IF
   10    CONTINUE
      END IF
      END
