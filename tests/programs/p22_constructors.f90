! Array constructors: constant and variable values, implied DOs (nested,
! triangular, longer than the size estimate), array values, CHARACTER and
! derived-type values, in procedures that may and may not recurse.
module shapes
  type pt
    integer :: i
    real :: r
  end type
end module

program p13
  use shapes
  integer :: a(3), b(5), i, j, n, m, s
  integer, allocatable :: v(:)
  character(len=2) :: c(3), d(2)
  character(len=3) :: e(10), g(9000)
  type(pt) :: p(2), q(9000)
  complex :: z(2)
  a = (/ 1, 2, 3 /)
  a = (/ a(3), a(2), a(1) /)
  print *, a
  b = (/ 0, a(1:3) * 2, 9 /)
  print *, b
  call addcon(b, 5)
  print *, b
  print *, fact(5)
  z = (1., 1.)
  z = z + (/ (1.0, -2.0), -(3.0, 4.0) /)
  print *, z
  n = 50
  allocate (v(n * (n + 1) / 2))
  v = (/ ((j, j = 1, i), i = 1, n) /)
  print *, size(v), sum(v), v(1), v(1275), v(1226)
  deallocate (v)
  ! Longer than the estimate of its inner implied DO: the temporary grows.
  n = 3
  m = 3000
  allocate (v(6 * m))
  v = (/ ((i * 10 + j, j = 1, i * m), i = 1, n) /)
  s = 0
  do i = 1, size(v)
    s = mod(s * 7 + v(i), 100003)
  end do
  print *, s, v(1), v(3000), v(3001), v(18000)
  c = (/ 'ab', 'cd', 'ef' /)
  d = (/ c(3), c(1) /)
  print *, c, ' ', d, ' ', (/ 'xy', 'zw' /)
  p = (/ pt(1, 2.), pt(3, 4.) /)
  print *, p(1)%i, p(1)%r, p(2)%i, p(2)%r
  ! CHARACTER and derived-type values past the estimate.
  e = 'abc'
  e(3) = 'xyz'
  n = 2
  g = (/ ((e(1 + mod(j, 10)), j = 1, i * m), i = 1, n) /)
  q = (/ ((pt(j, 0.5), j = 1, i * m), i = 1, n) /)
  print *, g(1), g(2), g(8999), g(9000), q(1)%i, q(8193)%i, q(9000)%i, q(9000)%r
  if (a(1) == 3 .and. b(5) == 59 .and. s == 69615 .and. v(18000) == 9030 .and. d(1) == 'ef' .and. &
      p(2)%r == 4. .and. g(2) == 'xyz' .and. q(9000)%i == 6000 .and. &
      z(2) == (-2., -3.)) then
    print '(a)', 'OK'
  else
    print '(a)', 'FAIL'
  end if
contains
  subroutine addcon(x, k)
    integer :: k, x(k)
    x = x + (/ 10, 20, 30, 40, 50 /)
  end subroutine
  recursive function fact(k) result(f)
    integer :: k, f, t(3)
    t = (/ 1, k, 1 /)
    if (k <= 1) then
      f = t(1)
    else
      f = t(2) * fact(k - 1) * t(3)
    end if
  end function
end program
