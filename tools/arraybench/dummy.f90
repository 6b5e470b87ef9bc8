! The same work on assumed-shape dummy arrays (whole arrays passed from
! allocatable arrays), 20 times.
module dummy_kernel
  implicit none
contains
  subroutine step(a, b, c)
    real(8), intent(inout) :: a(:), c(:)
    real(8), intent(in) :: b(:)
    a = b * 2.0d0 + c
    where (a > 1.5d0)
      c = a - b
    elsewhere
      c = a + b * 0.5d0
    end where
    c = c * 0.5d0
  end subroutine
end module

program dummy_bench
  use dummy_kernel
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
    call step(a, b, c)
  end do
  print *, sum(c)
end program
