! Array forms the Scalarizer lowers through temporaries of their own: one
! statement of each.  CHARACTER and derived-type array expressions as
! actual arguments, run-time MATMUL, TRANSFER and shifts inside
! expressions, inquiries of array expressions, CHARACTER and derived-type
! shifts, RESHAPE by a SHAPE expression, constructors of run-time length
! and with array work inside, left sides whose subscripts read the array,
! array-valued CHARACTER and pointer function results in expressions,
! inquiries of assumed-size sections and an assumed-shape array format,
! inquiries along a run-time DIM, an overlapping derived-type assignment.
module p26m
  type pt
    integer :: x, y
  end type
contains
  function twice(v) result(t)
    integer, intent(in) :: v(:)
    integer, pointer :: t(:)
    allocate (t(size(v)))
    t = 2 * v
  end function
end module

program p26
  use p26m
  implicit none
  interface
    function ccopy(yy) result(xy)
      character(len=*), intent(in) :: yy(:)
      character(len=5) :: xy(size(yy))
    end function
  end interface
  character(len=4) :: c(4)
  character(len=3) :: e(3)
  type(pt) :: p(3)
  real :: a(2, 3), b(3, 2), v(3), x(4)
  integer :: k, i, n, ip(4)
  integer, pointer :: tp(:)
  logical :: m(4)
  integer(kind=2) :: d2
  c = (/ 'ab  ', 'cd  ', 'ef  ', 'gh  ' /)
  e = (/ 'uvw', 'xyz', 'rst' /)
  m = (/ .true., .false., .true., .true. /)
  do i = 1, 3
    p(i) = pt(i, 10 * i)
  end do
  a = reshape((/ (real(i), i = 1, 6) /), (/ 2, 3 /))
  b = transpose(a)
  v = (/ 1.0, 2.0, 3.0 /)
  x = (/ 1.0, 2.0, 3.0, 4.0 /)
  k = 2
  n = 2
  d2 = 2
  call show(pack(c, m))
  call show(c(2:4)(k:k))
  call chg(c(1:4:3)(2:3))
  print *, c
  call showp(pack(p, m(1:3)))
  print *, matmul(transpose(b), b) + 1.0
  print *, sum(matmul(a, v)), size(transfer(x, (/ 0_2 /)))
  print *, cshift(a, 1, dim=n), eoshift(v, 1, 7.0, dim=n - 1)
  print *, cshift(a, 1, dim=d2)
  print *, size(x + 1.0), shape(pack(x, m)), ubound(a * 2.0), shape(k)
  print *, cshift(c, 1), '|', eoshift(c, -1), '|'
  print *, eoshift(p, 1, pt(0, 0))
  print *, reshape(v, shape(a(:, 1:2)) - 1, pad = (/ 9.0 /))
  call rtlen('xyz', 2)
  print *, (/ (abs((/ i, -i /)), i = 1, 3) /), (/ (any(nint(x(i)) == (/ 2, 4 /)), i = 1, 4) /)
  ip = (/ 2, 4, 1, 3 /)
  ip(ip) = (/ (10 * i, i = 1, 4) /)
  print *, ip
  print *, ccopy(e(1:2)(1:1) // c(1:2))
  tp => twice((/ 1, 2, 3 /))
  print *, twice(tp) + 1
  deallocate (tp)
  call asz(a, 2)
  call fmt((/ ' ', '(', 'A', ')', ' ', ' ' /))
  print *, size(a + 1.0, n), ubound(pack(x, m), n - 1)
  p(2:3) = p(1:2)
  print *, p
  print *, reshape((/ 1, 2, 3, 4 /), (/ shape(v(1:2)), 2 /))
  print *, rev(c(1:2)) // '|'
  print '(a)', 'OK'
contains
  function rev(s) result(t)
    character(len=*) :: s(:)
    character(len=len(s)), pointer :: t(:)
    allocate (t(size(s)))
    t = s(size(s):1:-1)
  end function
  subroutine show(s)
    character(len=*), dimension(:) :: s
    print *, size(s), len(s), (s(i), '|', i = 1, size(s))
  end subroutine
  subroutine chg(s)
    character(len=*), dimension(:) :: s
    s = '**'
  end subroutine
  subroutine showp(q)
    type(pt), dimension(:) :: q
    print *, size(q), (q(i)%x, q(i)%y, i = 1, size(q))
  end subroutine
  subroutine rtlen(t, n)
    character(len=*) :: t
    integer :: n
    character(len=4) :: s(3)
    s = (/ t(1:n), t(2:n+1), t(1:n) /)
    print *, s
  end subroutine
  subroutine asz(y, n)
    integer :: n
    real :: y(n, *)
    print *, size(y(1:2, 2:3), 2), size(y, 1), ubound(y, 1)
  end subroutine
  subroutine fmt(f)
    character(len=1) :: f(2:)
    character(len=8) :: s
    write (s, f(2:5:1)) 'abc'
    print *, s
    write (s, f) 'de'
    print *, s
  end subroutine
end program

function ccopy(yy) result(xy)
  character(len=*), intent(in) :: yy(:)
  character(len=5) :: xy(size(yy))
  xy = yy
end function
