! A DO loop takes its step (and its trip count) when it starts: a body
! that changes the variables of its bounds and step changes neither the
! number of trips nor the increment.
program do_step_once
  integer :: m(3), i, k, s
  real :: r
  m = (/1, 40, 2/)
  r = 0
  k = 0
  do i = 1, m(2), m(3)
    k = k + 1
    r = r + i
    m(3) = m(3) + 1
    m(2) = 10
  end do
  print '(a,2i5,f8.1)', 'array step', i, k, r
  if (k /= 20 .or. i /= 41 .or. r /= 400.0) print *, 'wrong'
  s = -3
  k = 0
  do i = 20, 1, s
    k = k + 1
    s = 1
  end do
  print '(a,2i5)', 'scalar step', i, k
  if (k /= 7 .or. i /= -1) print *, 'wrong'
  print '(a)', 'OK'
end program
