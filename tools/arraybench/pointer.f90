! Array assignment and WHERE on a pointer to every other element of a
! larger array (10**7 elements), the pointer alone in each statement,
! 20 times.
program pointer_bench
  implicit none
  integer, parameter :: n = 10000000
  real(8), allocatable, target :: w(:)
  real(8), pointer :: p(:)
  integer :: it, i
  allocate(w(2 * n))
  do i = 1, 2 * n
    w(i) = mod(i, 7) * 0.25d0
  end do
  p => w(1:2 * n:2)
  do it = 1, 20
    p = p * 0.5d0 + 1.0d0
    where (p > 1.5d0)
      p = p - 1.0d0
    elsewhere
      p = p * 2.0d0 + 0.25d0
    end where
  end do
  print *, sum(p), sum(w)
end program
