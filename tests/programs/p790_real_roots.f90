! Powers with the constant exponents 0.5, 0.25 and 1.5 (square roots in
! line at -O) give what the general power gives, for ordinary and special
! bases: +0 for -0, +Inf for -Inf, NaN for a negative base, a denormal.
program p790_real_roots
  implicit none
  real(8) :: x(7), h(7), q(7), t(7), inf, e
  real :: xs(7), hs(7), qs(7), ts(7)
  integer :: i, bad
  inf = huge(1.0d0)
  inf = inf * 2.0d0
  x = (/ 2.0d0, 0.0d0, 0.0d0, 0.0d0, 0.0d0, -4.0d0, 1.0d-310 /)
  x(3) = sign(0.0d0, -1.0d0)
  x(4) = -inf
  x(5) = inf
  do i = 1, 7
    h(i) = x(i)**0.5d0
    q(i) = x(i)**0.25d0
    t(i) = x(i)**1.5d0
  end do
  xs = real(x)
  xs(4) = real(x(4))
  xs(5) = real(x(5))
  do i = 1, 7
    hs(i) = xs(i)**0.5
    qs(i) = xs(i)**0.25
    ts(i) = xs(i)**1.5
  end do
  print '(7ES12.4)', h
  print '(7ES12.4)', q
  print '(7ES12.4)', t
  print '(7ES12.4)', hs
  print '(7ES12.4)', qs
  print '(7ES12.4)', ts
  ! The signs of the zeros, and the values against the general power with
  ! an exponent the compiler cannot see.
  print '(6L2)', (sign(1.0d0, h(i)) > 0, i = 2, 3), (sign(1.0d0, q(i)) > 0, i = 2, 3), &
                 (sign(1.0d0, t(i)) > 0, i = 2, 3)
  bad = 0
  e = 0.5d0
  call vary(e)
  if (abs(2.0d0**e - h(1)) > 1.0d-15) bad = bad + 1
  e = 1.5d0
  call vary(e)
  if (abs(2.0d0**e - t(1)) > 1.0d-15) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine vary(v)
    real(8) :: v
    v = v + 0.0d0
  end subroutine
end program
