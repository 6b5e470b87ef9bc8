! Explicit-shape dummies whose bounds are expressions of other dummies,
! inlined: each reference reaches the element of the actual that the
! dummy's own bounds give.
program p323
  implicit none
  real :: a(5), b(3), c(3,4), d(9)
  a = 1
  b = 1
  call sub(2, a)
  call sub(1, b)
  print '(8f4.0)', a, b
  c = 0
  call two(2, c)
  print '(4f4.0)', transpose(c)
  d = 0
  call three(3, d)
  print '(9f4.0)', d
  print '(a)', 'OK'
end program
subroutine sub(n, u)
  integer :: n
  real :: u(-n:n)
  u(n) = 0
  u(-n) = u(-n) + 1
end subroutine
subroutine two(n, v)
  integer :: n, i, j
  real :: v(-1:1, 0:2*n-1)
  do j = 0, 2*n - 1
    do i = -1, 1
      v(i, j) = 10*(i+2) + j
    end do
  end do
end subroutine
subroutine three(n, w)
  integer :: n, i
  real :: w(n:2*n-1, 1-n:0)
  do i = n, 2*n - 1
    w(i, -1) = i
  end do
  w(n, 0) = -1
end subroutine
