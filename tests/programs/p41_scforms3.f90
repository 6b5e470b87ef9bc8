! Array forms whose results were once wrong or whose compile failed:
! RESHAPE with a SHAPE constructor of inquiries, and with PAD after a
! constructor holding SHAPE; DOT_PRODUCT of an array expression;
! constructors holding SHAPE, LBOUND, UBOUND or PACK, sized right (and
! SIZE of them).
program p41_scforms3
  implicit none
  integer :: a(6), b(2,3), c(2,3), n, i
  a = (/ (i, i = 1, 6) /)
  n = 3
  c = reshape(a, (/ size(b,1), size(b,2) /))
  print *, c
  print *, reshape(a, (/ size(b,1), n /)) + 1
  print *, dot_product(a, cshift(a, 1)), dot_product(a, a + 1)
  i = dot_product(a(1:3), a(4:6) * 2)
  print *, i
  call s(a, b)
  call q(reshape(a, (/ 3, 4 /), pad = (/ 0 /)))
  a = (/ 3, -1, 4, -1, 5, 9 /)
  call p(a)
  print '(a)', 'OK'
contains
  subroutine s(x, y)
    integer :: x(:), y(:,:)
    y = reshape(x, (/ shape(y) /))
    print *, y
    y = reshape(x(1:4), (/ 2, 3 /), pad = (/ 0 /))
    print *, y
    y = reshape(x, (/ ubound(y) /))
    print *, y
  end subroutine
  subroutine q(x)
    integer :: x(:,:)
    integer :: v(5)
    v = (/ shape(x), lbound(x), 9 /)
    print *, v
    v = (/ ubound(x(2:3,:)), shape(x(:,1:2)), 8 /)
    print *, v
    print *, (/ shape(x), (i, i = 1, size(x,1)) /)
  end subroutine
  subroutine t(y)
    integer :: y(:)
    print *, size(y), y
  end subroutine
  subroutine p(x)
    integer :: x(:)
    integer :: z(5)
    z = (/ pack(x, x > 0), 0 /)
    print *, z
    print *, size((/ pack(x, x > 0), 0 /))
    call t((/ pack(x, x > 0), 0 /))
    call t((/ 1, pack(x, x < 0) * 2 /))
    print *, maxval((/ pack(x, x < 4), 0 /))
  end subroutine
end program
