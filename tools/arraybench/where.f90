! WHERE and array assignment over 10**7 elements of allocatable arrays,
! 20 times: one assignment, a WHERE with ELSEWHERE, one more assignment.
program where_bench
  implicit none
  integer, parameter :: n = 10000000
  real(8), allocatable :: a(:), b(:), c(:)
  integer :: it, i
  allocate(a(n), b(n), c(n))
  do i = 1, n
    b(i) = mod(i, 7) * 0.25d0
    c(i) = mod(i, 5) * 0.5d0
  end do
  do it = 1, 20
    a = b * 2.0d0 + c
    where (a > 1.5d0)
      c = a - b
    elsewhere
      c = a + b * 0.5d0
    end where
    c = c * 0.5d0
  end do
  print *, sum(c)
end program
