! Fortran 90 in fixed form: modules, constructs and continuation lines.
! units: stacks fixed
      MODULE STACKS
      IMPLICIT NONE
      INTEGER, PARAMETER :: MAXS = 100
      INTEGER, PRIVATE :: TOP = 0
      REAL, PRIVATE :: ITEMS(MAXS)
      PUBLIC :: PUSH, POP
      CONTAINS
        SUBROUTINE PUSH(X)
        REAL, INTENT(IN) :: X
        TOP = TOP + 1
        ITEMS(TOP) = X
        END SUBROUTINE PUSH
        REAL FUNCTION POP()
        POP = ITEMS(TOP)
        TOP = TOP - 1
        END FUNCTION POP
      END MODULE STACKS

      PROGRAM FIXED
      USE STACKS
      IMPLICIT NONE
      INTEGER :: I, N
      REAL :: TOTAL, VALUES(5) = (/ 1.0, 2.0,
     &                              3.0, 4.0,
     +                              5.0 /)
      CHARACTER(LEN=12) :: WORD
      TOTAL = 0.0
      DO I = 1, SIZE(VALUES)
         CALL PUSH(VALUES(I))
      END DO
      DO I = 1, 5
         TOTAL = TOTAL
     1         + POP()
      ENDDO
      N = 3
      SELECT CASE (N)
      CASE (1)
         WORD = 'ONE'
      CASE (2:3)
         WORD = 'FEW'
      CASE DEFAULT
         WORD = 'MANY'
      END SELECT
      IF (TOTAL .GT. 0.0) THEN
         WRITE (*, '(A, F6.1)') WORD, TOTAL
      ENDIF
      WHERE (VALUES .GT. 2.0) VALUES = 0.0
      END PROGRAM FIXED
