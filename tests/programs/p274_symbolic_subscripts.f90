! Subscripts with a part that is neither a loop index nor a constant.
! An invariant part (k) lets the element be kept in a register across the
! loops; a part the loop itself changes (c1, in COMMON) must not: the
! element stored after the loop would be another one (v(1) in place of
! v(2)).
subroutine acc(y, x, n, k)
  integer n, k, i, j
  real y(n+k), x(n, n)
  do j = 1, n
    do i = 1, n
      y(i+k) = y(i+k) + x(i, j)
    end do
  end do
end

subroutine s1(x, v, n)
  integer :: n, x, v(6), j
  integer :: dk
  save :: dk
  data dk / 2 /
  common /cb/ c1, c2, cv(6)
  integer :: c1, c2, cv
  do j = 1, 1 + mod(abs(dk / (abs(6) + 1)), 10)
    c2 = mod((cv(1 + mod(abs(cv(1) - (v(5))), 6))) * x, 1000)
    v(1 + mod(abs(c1 - 0), 6)) = 3 * 17
    if (n >= 3) then
      c2 = -2
      c1 = mod(2 ** 11, 1000)
    else
      x = mod(x + dk * mod(v(1 + mod(abs((v(2)) * c2), 6)), 5), 1000)
    end if
    c2 = 18
  end do
end subroutine

program p
  integer i, j, a(10), i2
  real y(12), x(9, 9)
  common /cb/ c1, c2, cv(6)
  integer :: c1, c2, cv
  do j = 1, 9
    do i = 1, 9
      x(i, j) = i + 10 * j
    end do
  end do
  y = 1
  call acc(y, x, 9, 3)
  print '(12f7.1)', y
  a = 0
  cv = 1
  c1 = 1
  i2 = 5
  call s1(i2, a, 9)
  print '(10i4, i6)', a, c1
  print '(a)', 'OK'
end
