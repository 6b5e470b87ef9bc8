! Array assignments over PARAMETER-sized arrays: overlapping and reversed
! sections, 2-D sections,
! a section passed to a routine that writes its dummy, substrings.
program assign
  integer, parameter :: n = 8
  real :: a(n), b(n), c(n), m(4, 5), m2(4, 5)
  character(len=6) :: w
  integer :: i, j
  do i = 1, n
    b(i) = i
    c(i) = 10 * i
  end do
  a = b + c
  write (6, '(8f6.1)') a
  a = b
  a(2:n) = a(1:n-1)
  write (6, '(8f6.1)') a
  a = b
  a(1:n-1) = a(2:n)
  write (6, '(8f6.1)') a
  a = b
  a(1:n) = a(n:1:-1)
  write (6, '(8f6.1)') a
  a = b
  a(1:n:2) = a(2:n:2)
  write (6, '(8f6.1)') a
  do j = 1, 5
    do i = 1, 4
      m(i, j) = 10 * i + j
    end do
  end do
  m2 = 0
  m2(2:4, 1:3) = m(1:3, 3:5) + 1
  m(1:3, :) = m(2:4, :)
  write (6, '(5f6.1)') ((m(i, j), j = 1, 5), i = 1, 4)
  write (6, '(5f6.1)') ((m2(i, j), j = 1, 5), i = 1, 4)
  a = b
  call twice(a(1:n:2), 4)
  write (6, '(8f6.1)') a
  a = b(n:1:-1) * 2 + c
  write (6, '(8f6.1)') a
  w = 'abc'
  w(4:6) = w(1:3)
  write (6, '(a)') w
end program

subroutine twice(x, k)
  integer :: k
  real :: x(k)
  x = 2 * x
end subroutine
