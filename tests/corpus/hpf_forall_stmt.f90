! FORALL statements, alone and after INDEPENDENT.
! units: forall_stmt
! options: -qhpf
! kinds: INDEPENDENT_DIRECTIVE FORALL_CONSTRUCT
program forall_stmt
  implicit none
  integer, parameter :: n = 16
  real :: a(n, n), c(n)
  integer :: i, j
  forall (i = 1:n) c(i) = a(i, i)
!hpf$ independent
  forall (i = 1:n, j = 1:n, i /= j) a(i, j) = 0.0
  forall (i = 2:n - 1) c(i) = 0.5 * c(i) + 0.25 * (c(i - 1) + c(i + 1))
end program forall_stmt
