module cnt
  integer :: total = 0
contains
  subroutine add(k)
    integer :: k
    total = total + k
  end subroutine
end module

program vars
  use cnt
  implicit none
  type point
    integer :: id
    real :: xy(2)
  end type
  integer :: n, i
  real :: x, a(3)
  double precision :: d
  complex :: z
  logical :: ok
  character(len=5) :: s
  integer*2 :: h(2, 3)
  type(point) :: p
  real :: cb
  common /blk/ cb
  n = 4
  x = 2.5
  d = 0.125d0
  z = (1.0, 2.0)
  ok = .true.
  s = 'hello'
  cb = 7.0
  h = 0
  h(2, 3) = 23
  p%id = 9
  p%xy = (/ 1.5, -1.5 /)
  do i = 1, 3
    a(i) = i * x
  end do
  call add(n)
  call twice(n, s)
  print *, total, n, a(3), s
end program

subroutine twice(m, t)
  integer :: m
  character(len=*) :: t
  m = m * 2
end subroutine
