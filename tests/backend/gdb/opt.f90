program opt
  implicit none
  integer :: v(4), n
  real :: w
  n = 4
  v = (/ 1, 2, 3, 4 /)
  w = 0.5
  call scale(v, n, w)
  call scale(v, 3, 2.0)
  print *, v, n
end program

subroutine scale(a, m, f)
  implicit none
  integer :: m, a(4)
  real :: f
  integer :: buf(4)
  character(len=3) :: tag
  tag = 'abc'
  buf(1) = a(1) * 2
  buf(2) = a(2) * 2
  buf(3) = a(3) + m
  buf(4) = a(4) - m
  print *, tag, buf, m
  print *, f * m
  a(1) = a(1) + m
end subroutine
