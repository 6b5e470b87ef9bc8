! Constant propagation must keep what the program can reach: CSHIFT with a
! variable shift (both signs), a computed GOTO whose constant index is out
! of range, a DATA value that is assigned later, a variable incremented by
! zero in a loop, narrowing of short kinds, conversion of 2**24+3 to REAL(4).
program p100_constprop
  implicit none
  integer :: a(5), r(5), s, i, k, m, acc
  integer(1) :: b
  integer(2) :: h
  real :: f
  integer :: cnt = 4
  a = (/ 1, 2, 3, 4, 5 /)
  s = 2
  do i = 1, 2
    r = cshift(a, s)
    print '(5I3)', r
    s = -s
  end do
  k = 7
  goto (10, 20) k
  print *, 'fell through'
  goto 30
10 print *, 'ten'
  goto 30
20 print *, 'twenty'
30 continue
  cnt = cnt + 1
  print *, cnt
  m = 5
  acc = 0
  do i = 1, 3
    m = m + 0
    acc = acc + m
  end do
  print *, m, acc
  b = 127
  b = b + 1
  h = 32767
  h = h + 1
  print *, b, h, b == -128, h == -32768
  k = 2**24 + 3
  f = k
  print '(F12.1)', f
  k = 0
  if (k /= 0) then
    print *, 'not taken'
  else if (s > 0) then
    print *, 'positive'
  else
    print *, 'other'
  end if
  select case (k)
  case (1)
    print *, 'one'
  case default
    print *, 'default'
  end select
  print '(a)', 'OK'
end program
