C     The language extensions, accepted without a message at the default
C     language level.
C     units: extforms strfun valfun
      PROGRAM EXTFORMS
      IMPLICIT INTEGER*2 (I-K), REAL*8 (D), BYTE (B)
      IMPLICIT DOUBLE COMPLEX (Z), STATIC (S), AUTOMATIC (A)
      INTEGER*4 N, M / 3 /, LIST(3) / 1, 2, 3 /
      REAL*8 X
      COMPLEX*16 Y
      LOGICAL*1 FLAG
      BYTE B1
      DOUBLE COMPLEX ZZ
      INTEGER, STATIC :: KEEP
      REAL, AUTOMATIC :: TEMP
      INTEGER, VOLATILE :: SHARED
      REAL, VIRTUAL(10) :: VIRT
      CHARACTER*8 STRFUN, WORD / 'abcdefgh' /
      STATIC SA, SB
      AUTOMATIC AT
      VOLATILE SV, /CBLK/
      VIRTUAL VA(10), VB(5, 5)
      POINTER (P, PT), (Q, QA(10))
      COMMON /CBLK/ CV
      DATA H / 4Habcd /
      EXTERNAL VALFUN
      X = 1.0D0
      N = VALFUN(%VAL(N), %REF(X))
      CALL SUB(%VAL(M), %REF(WORD))
      WORD = STRFUN(WORD)
      READ (5, *, NUM = M) X
      END

      CHARACTER FUNCTION STRFUN*8 (S)
      CHARACTER*8 S
      STRFUN = S
      END

      INTEGER FUNCTION VALFUN(%VAL(K), %REF(R))
      REAL*8 R
      VALFUN = K + INT(R)
      END
