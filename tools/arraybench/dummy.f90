! The same work on assumed-shape dummy arrays (whole arrays passed from
! allocatable arrays) and on a pointer to every other element of a larger
! array, 20 times.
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
  real(8), allocatable, target :: w(:)
  real(8), pointer :: p(:)
  integer :: it, i
  allocate(a(n), b(n), c(n), w(2 * n))
  do i = 1, n
    b(i) = mod(i, 7) * 0.25d0
    c(i) = mod(i, 5) * 0.5d0
  end do
  w = 0.0d0
  p => w(1:2 * n:2)
  do it = 1, 10
    call step(a, b, c)
  end do
  do it = 1, 10
    p = b * 2.0d0 + c
    where (p > 1.5d0)
      c = p - b
    elsewhere
      c = p + b * 0.5d0
    end where
    c = c * 0.5d0
  end do
  print *, sum(c), sum(w)
end program
