      INTEGER FUNCTION SEL(K)
      INTEGER K
      SELECT CASE (K)
      CASE (1:3)
        SEL = 10
      CASE (5)
        SEL = 20
      CASE DEFAULT
        SEL = 30
      END SELECT
      END
      INTEGER FUNCTION CGO(K)
      INTEGER K
      GO TO (10, 20) K
      CGO = 0
      RETURN
   10 CGO = 10
      RETURN
   20 CGO = 20
      END
      INTEGER FUNCTION AIF(X)
      REAL X
      IF (X) 10, 20, 30
   10 AIF = -1
      RETURN
   20 AIF = 0
      RETURN
   30 AIF = 1
      END
      INTEGER FUNCTION AGOTO(K)
      INTEGER K, L
      IF (K .EQ. 1) THEN
        ASSIGN 10 TO L
      ELSE
        ASSIGN 20 TO L
      END IF
      GO TO L
   10 AGOTO = 100
      RETURN
   20 AGOTO = 200
      END
      SUBROUTINE ALT(K, *, *)
      INTEGER K
      RETURN K
      END
      INTEGER FUNCTION CALT(K)
      INTEGER K
      CALL ALT(K, *10, *20)
      CALT = 0
      RETURN
   10 CALT = 10
      RETURN
   20 CALT = 20
      END
