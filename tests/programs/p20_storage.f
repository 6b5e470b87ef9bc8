C     Storage association and older procedure forms: EQUIVALENCE that
C     extends a COMMON block, character EQUIVALENCE, SAVE of a named
C     COMMON, DATA of substrings and implied DO over a 2-D array,
C     IMPLICIT CHARACTER, ENTRY points with their own dummies, RETURN
C     with a variable alternate-return index and a statement function
C     over array elements.
      PROGRAM STORE
      IMPLICIT CHARACTER*4 (C)
      COMMON /CB/ IA(2)
      INTEGER IB(4), M(2,2)
      EQUIVALENCE (IA(1), IB(1))
      CHARACTER*8 WHOLE
      CHARACTER*4 HALF(2)
      EQUIVALENCE (WHOLE, HALF(1))
      CHARACTER*6 WORD
      DATA WORD(1:3) /'abc'/, WORD(4:6) /'xyz'/
      DATA ((M(I,J), I = 1, 2), J = 1, 2) /1, 2, 3, 4/
      REAL V(3)
      DATA V /1.0, 2.0, 3.0/
      DATA NF /0/
      DOT(K, L) = V(K) * V(L)
      CALL SETCB
      IB(3) = 30
      IB(4) = 40
      WRITE (6, 100) IA, IB
  100 FORMAT (1X, 'COMMON EXTENDED', 6I4)
      IF (IB(2) .NE. 20) NF = NF + 1
      WHOLE = 'ABCDEFGH'
      WRITE (6, 101) HALF(2), HALF(1)
  101 FORMAT (1X, 'CHARACTER EQUIVALENCE ', A, 1X, A)
      IF (HALF(2) .NE. 'EFGH') NF = NF + 1
      WRITE (6, 102) WORD, M
  102 FORMAT (1X, 'DATA ', A, 4I3)
      IF (WORD .NE. 'abcxyz' .OR. M(1,2) .NE. 3) NF = NF + 1
      CNAME = 'yf90'
      WRITE (6, 103) CNAME, LEN(CNAME)
  103 FORMAT (1X, 'IMPLICIT CHARACTER ', A, I3)
      CALL SCALE(2, V, 3)
      CALL SHIFT(V, 3)
      WRITE (6, 104) V
  104 FORMAT (1X, 'ENTRY POINTS', 3F7.2)
      IF (V(3) .NE. 7.0) NF = NF + 1
      WRITE (6, 105) DOT(1, 3)
  105 FORMAT (1X, 'STATEMENT FUNCTION', F8.2)
      DO 20 K = 1, 3
         CALL PICK(K, *11, *12)
         WRITE (6, '(1X, A, I2)') 'NORMAL RETURN', K
         GO TO 20
   11    WRITE (6, '(1X, A, I2)') 'RETURN 1 FOR', K
         GO TO 20
   12    WRITE (6, '(1X, A, I2)') 'RETURN 2 FOR', K
   20 CONTINUE
      CALL TALLY(N)
      CALL TALLY(N)
      WRITE (6, '(1X, A, I3)') 'SAVED COMMON', N
      IF (N .NE. 2) NF = NF + 1
      IF (NF .EQ. 0) THEN
         WRITE (6, '(A)') 'OK'
      ELSE
         WRITE (6, '(A, I3)') 'FAIL', NF
      END IF
      END

      SUBROUTINE SETCB
      COMMON /CB/ IA(2)
      IA(1) = 10
      IA(2) = 20
      END

      SUBROUTINE SCALE(K, A, N)
      REAL A(N)
      DO 30 I = 1, N
         A(I) = A(I) * K
   30 CONTINUE
      RETURN
      ENTRY SHIFT(A, N)
      DO 31 I = 1, N
         A(I) = A(I) + 1.0
   31 CONTINUE
      END

      SUBROUTINE PICK(K, *, *)
      J = K - 1
      RETURN J
      END

      SUBROUTINE TALLY(N)
      COMMON /CNT/ ICOUNT
      SAVE /CNT/
      ICOUNT = ICOUNT + 1
      N = ICOUNT
      END

      BLOCK DATA
      COMMON /CNT/ ICOUNT
      SAVE /CNT/
      DATA ICOUNT /0/
      END
