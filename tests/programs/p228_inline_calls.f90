! Calls of small external procedures in loops and expressions: functions
! with a RETURN in the middle, a SAVE counter, a COMMON block, a label
! that two copies of the body use, element and whole-array actuals bound
! to vector and matrix formals.
program p228
  real a(10), b(3, 4), s
  integer i, k, total, twice, steps, fails
  common /acc/ total
  total = 0
  do i = 1, 10
    a(i) = i
  end do
  s = 0
  do i = 1, 10
    s = s + half(a(i), 2.0)
    call tick(k)
  end do
  print *, 'sum', s, 'ticks', k, 'total', total
  call fill(b, 12)
  call bump3(a(4))
  call bump3(b(2, 3))
  i = 2
  call bump3(b(i, 1))
  call corner(b, 3)
  print *, a(4:6)
  print *, b
  if (twice(3) > 5) print *, 'twice', twice(3), twice(twice(1))
  print *, 'steps', steps(10), steps(1)
  fails = 0
  if (abs(s - 32.5) > 1e-5 .or. k /= 10 .or. total /= 55) fails = fails + 1
  if (a(5) /= 10 .or. b(2, 3) /= 80 .or. b(3, 1) /= 60 .or. b(1, 1) /= 121) fails = fails + 1
  if (steps(10) /= 3) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program

real function half(x, y)
  half = x / y
  if (x > 5) return
  half = half + 1
end

subroutine tick(k)
  integer k, total
  common /acc/ total
  integer, save :: n = 0
  n = n + 1
  k = n
  total = total + n
end

subroutine fill(a, n)
  integer n
  real a(n)
  do i = 1, n
    a(i) = i * 10
  end do
end

subroutine bump3(v)
  real v(3)
  v(2) = v(1) + v(3)
end

subroutine corner(c, m)
  integer m
  real c(m, *)
  c(1, 1) = c(m, 4) + 1
end

integer function twice(j)
  twice = 2 * j
end

integer function steps(n)
  integer n, m
  m = n
  steps = 0
10 if (m > 1) then
    m = m / 2
    steps = steps + 1
    goto 10
  end if
end
