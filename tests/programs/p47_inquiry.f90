! SIZE, LBOUND and UBOUND along a dimension known only at run time, of
! sections, pointer arrays, array expressions and shifted values.
program p47_inquiry
  integer, target :: a(3,4)
  integer, pointer :: p(:,:)
  integer :: d, n, i
  p => a
  d = 2; n = 3
  print *, size(p(1:2,:), d), ubound(a(:, 1:n), d), lbound(p(2:3, 2:n), d)
  print *, size(a(:, 1:n) * 2, d), ubound(p + 1, d), size(transpose(a), d)
  print *, (/ size(a, d), (ubound(a(1:2, :), d), i = 1, 2) /)
  call s(a, d)
  print '(a)', 'OK'
contains
  subroutine s(x, dd)
    integer :: x(:,:), dd
    print *, size(x(2:, :), dd), ubound(x(:, 2:), dd), size(x + 1, dd), lbound(x, dd), ubound(x, dd)
    print *, size(cshift(x, 1, dd), dd)
  end subroutine
end program
