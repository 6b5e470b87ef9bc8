! Dependences through storage association and through an index array
! that the program asserts holds distinct values.
program p304
  implicit none
  integer :: idx(8), i
  real :: x(10), y(8)
  idx = (/3, 1, 4, 10, 5, 9, 2, 6/)
  do i = 1, 8
    y(i) = i
  end do
  x = 0
  call scatter(x, idx, y, 8)
  print '(10F5.0)', x
  call sums()
  print '(A)', 'OK'
end program

subroutine scatter(x, idx, y, n)
  integer n, i, idx(n)
  real x(10), y(n)
!zrq* assume(uniquevals(idx))
  do i = 1, n
    x(idx(i)) = x(idx(i)) + y(i) * 2
  end do
end subroutine

! A sum whose accumulator the summed array runs over: B(3) is A(1).
subroutine sums()
  integer i
  real a(20), b(20), c(20), d(20)
  equivalence (a(1), b(3)), (c(1), d(1))
  do i = 1, 20
    b(i) = i
    d(i) = 0
  end do
  a(19) = 0
  a(20) = 0
  do i = 1, 10
    a(1) = a(1) + b(i)
  end do
  do i = 1, 10
    c(1) = c(1) + b(i)
  end do
  print '(2F6.0)', a(1), d(1)
end subroutine
