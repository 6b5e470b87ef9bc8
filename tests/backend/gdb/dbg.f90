program dbg
  implicit none
  integer :: n
  real :: x
  real :: a(4)
  integer :: i
  n = 5
  x = 1.5
  do i = 1, 4
    a(i) = i * x
  end do
  call twice(n)
  call thrice(n)
  print *, n, a(2)
end program

subroutine twice(m)
  integer :: m
  m = m * 2
  return
entry thrice(m)
  m = m * 3
end subroutine
