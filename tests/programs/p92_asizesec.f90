! SHAPE, SIZE, UBOUND and LBOUND of sections of assumed-size dummies whose
! last dimension has an upper bound (constant and at run time).
program p92_asizesec
  integer :: a(5), m(2,3)
  a = 1
  m = 2
  call s(a, 4, m)
contains
  subroutine s(b, n, c)
    integer :: b(*), n, c(2,*)
    print *, shape(b(2:3)), size(b(1:n)), ubound(b(2:n)), lbound(b(3:4)), size(b(1:n:2))
    print *, shape(c(:, 1:3)), size(c(1, 2:3)), size(c(:, 2:2)), ubound(c(:, 1:n-1))
    if (size(b(1:n)) == 4 .and. all(shape(c(:, 1:3)) == (/2, 3/))) print '(a)', 'OK'
  end subroutine
end program
