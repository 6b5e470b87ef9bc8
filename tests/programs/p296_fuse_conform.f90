! Array assignments and WHERE constructs over conforming arrays run as one
! loop at -O; the results must be those of the statements one by one.
module fuse_m
  implicit none
contains
  subroutine dummies(a, b, c)
    real(8), intent(inout) :: a(:), c(:)
    real(8), intent(in) :: b(:)
    a = c - b * 3.0d0
    where (a < 0.5d0)
      c = b - a
    elsewhere
      c = a * 0.25d0 + b
    end where
    c = c * 0.75d0
  end subroutine
  subroutine shifted(a, b, n)
    integer, intent(in) :: n
    real, intent(inout) :: a(0:n - 1), b(5:n + 4)
    a = b + 1
    b = a * 2
    where (b > 10) a = -a
  end subroutine
end module

program p296
  use fuse_m
  implicit none
  real(8), allocatable :: a(:), b(:), c(:), z(:)
  real, allocatable :: u(:, :), v(:, :), w(:, :)
  real :: s(0:6), t(5:11)
  real, pointer :: p(:), q(:)
  real, target :: store(20)
  integer :: i, it, n
  n = 11
  allocate(a(-2:n - 3), b(n), c(3:n + 2))
  do i = 1, n
    b(i) = mod(i, 7) * 0.25d0
    c(i + 2) = mod(i, 5) * 0.5d0
  end do
  do it = 1, 3
    a = b * 1.5d0 + c
    where (a >= 1.25d0)
      c = a - b
    elsewhere
      c = b * 0.5d0 + a
    end where
    c = 0.5d0 * c
  end do
  print '(11f7.3)', a
  print '(11f7.3)', c
  call dummies(a, b, c)
  print '(11f7.3)', c
  ! The second statement reads an element the first writes later: the
  ! loops must stay apart.
  a = b
  c(3:n + 1) = a(-1:n - 3)
  a = c
  print '(11f7.3)', a
  ! Reallocated between the statements: another extent.
  deallocate(a)
  allocate(a(4))
  a = 1
  b(1:4) = a + 1
  print '(11f7.3)', b
  ! Zero-sized arrays.
  allocate(z(0))
  z = 1
  where (z > 0) z = z + 1
  print *, size(z), sum(z)
  ! Two dimensions.
  allocate(u(3, 4), v(3, 4), w(0:2, -1:2))
  u = reshape((/ (real(i), i = 1, 12) /), (/ 3, 4 /))
  v = u * 2
  w = u + v
  where (w > 20) u = -w
  v = u + w
  print '(12f7.1)', u
  print '(12f7.1)', v
  ! Explicit shapes with other lower bounds.
  t = (/ (real(i), i = 1, 7) /)
  call shifted(s, t, 7)
  print '(7f7.1)', s
  print '(7f7.1)', t
  ! Pointers: a pointer changed between the statements.
  store = (/ (real(i), i = 1, 20) /)
  p => store(1:10)
  q => store(11:20)
  p = q + 1
  q => store(2:11)
  q = p * 2
  print '(20f6.1)', store
  print '(a)', 'OK'
end program
