! Orders and equalities of REAL*4 and REAL*8 values with a NaN among them:
! every comparison with a NaN is false and its negation true, in IF
! statements, logical assignments, WHERE masks and MERGE.
program p292_nan_compares
  implicit none
  real(8) :: x(4), w(4), zero8, two8
  real(4) :: y(4), zero4
  integer :: i, n, bits
  logical :: l(8), m(4)
  integer :: k(4)
  zero8 = 0.0d0
  zero4 = 0.0
  two8 = 2.0d0
  bits = 2143289344
  x = (/ 1.0d0, 0.0d0 / zero8, 3.0d0, 2.0d0 /)
  y = (/ 1.0, transfer(bits, 1.0), 3.0, 2.0 /)
  ! IF statements on REAL*8 against a constant, a variable and itself.
  do i = 1, 4
    n = 0
    if (x(i) > 2.0d0) n = n + 1
    if (x(i) >= 2.0d0) n = n + 2
    if (x(i) < 2.0d0) n = n + 4
    if (x(i) <= 2.0d0) n = n + 8
    if (x(i) == 3.0d0) n = n + 16
    if (x(i) /= 3.0d0) n = n + 32
    if (.not. (x(i) > two8)) n = n + 64
    if (.not. (x(i) < two8)) n = n + 128
    if (.not. (x(i) <= x(i))) n = n + 256
    if (.not. (x(i) >= x(i))) n = n + 512
    if (two8 < x(i)) n = n + 1024
    if (two8 >= x(i)) n = n + 2048
    print '(a, i2, i6)', 'real(8) if', i, n
  end do
  ! The same on REAL*4, the NaN made from its bits.
  do i = 1, 4
    n = 0
    if (y(i) > 2.0) n = n + 1
    if (y(i) >= 2.0) n = n + 2
    if (y(i) < 2.0) n = n + 4
    if (y(i) <= 2.0) n = n + 8
    if (y(i) == 3.0) n = n + 16
    if (y(i) /= 3.0) n = n + 32
    if (.not. (y(i) > 2.0)) n = n + 64
    if (.not. (y(i) <= y(i))) n = n + 128
    if (y(i) < y(5 - i)) n = n + 256
    if (y(i) >= y(5 - i)) n = n + 512
    print '(a, i2, i6)', 'real(4) if', i, n
  end do
  ! Comparisons kept as values.
  do i = 1, 4
    l(1) = x(i) > 2.0d0
    l(2) = x(i) >= 2.0d0
    l(3) = x(i) < 2.0d0
    l(4) = x(i) <= 2.0d0
    l(5) = .not. (x(i) > 2.0d0)
    l(6) = .not. (x(i) <= 2.0d0)
    l(7) = y(i) < 2.0 .or. y(i) >= 2.0
    l(8) = .not. (y(i) < 2.0 .or. y(i) >= 2.0)
    print '(a, i2, 1x, 8l2)', 'values', i, l
  end do
  ! WHERE masks and MERGE.
  w = -1.0d0
  where (x > 1.5d0)
    w = 1.0d0
  elsewhere
    w = 0.0d0
  end where
  where (x <= 1.5d0) w = w - 0.5d0
  print '(a, 4f6.1)', 'where', w
  where (.not. (x < 2.5d0)) w = 9.0d0
  print '(a, 4f6.1)', 'where not', w
  m = y >= 2.0
  print '(a, 4l2)', 'mask', m
  k = merge(1, 0, x > 1.5d0) + merge(10, 0, x <= 1.5d0) + merge(100, 0, .not. (x >= 1.5d0))
  print '(a, 4i5)', 'merge', k
  print '(a, i3)', 'count', count(x > 0.0d0) + 10 * count(.not. (y > 0.0))
  print '(a)', 'OK'
end program
