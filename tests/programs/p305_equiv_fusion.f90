! Loops over arrays that share storage through EQUIVALENCE (and through
! an EQUIVALENCE into COMMON): pairs of loops that fusion may join and
! pairs it may not, nests that permutation, scalar replacement and
! unrolling would take, and a loop distribution would split.
module chk
  implicit none
  real :: total = 0
contains
  subroutine acc(x)
    real, intent(in) :: x(:)
    integer :: i
    do i = 1, size(x)
      total = total + x(i) * i
    end do
  end subroutine
end module

subroutine fuse_ok(r)
  real r(4)
  integer i
  real c(20), d(40)
  equivalence (c(1), d(21))
  do i = 1, 20
    c(i) = i
  end do
  do i = 1, 20
    d(i) = c(i) + 1
  end do
  r(1) = sum(d(1:20)); r(2) = sum(c)
  r(3) = d(5); r(4) = c(7)
end subroutine

subroutine fuse_back(r)
  real r(4)
  integer i
  real a(20), b(20)
  equivalence (a(1), b(3))
  a = 0; b = 0
  do i = 1, 18
    a(i) = i
  end do
  do i = 1, 18
    b(i) = a(i) + 1
  end do
  r(1) = sum(a); r(2) = a(5); r(3) = b(7); r(4) = a(18)
end subroutine

subroutine fuse_fwd(r)
  real r(4)
  integer i
  real a(20), b(20)
  equivalence (a(3), b(1))
  a = 0
  do i = 1, 18
    a(i) = i
  end do
  do i = 1, 18
    b(i) = a(i) + 1
  end do
  r(1) = sum(a); r(2) = a(5); r(3) = b(7); r(4) = a(20)
end subroutine

subroutine fuse_mixed(r)
  real r(4)
  integer i
  real a(10), b(10)
  real k(10)
  equivalence (a(1), k(1)), (a(6), b(1))
  do i = 1, 10
    k(i) = i
  end do
  do i = 1, 5
    b(i) = a(i) * 2
  end do
  r(1) = k(1); r(2) = k(3); r(3) = b(2); r(4) = a(10)
end subroutine

subroutine nest2(r)
  real r(4)
  integer i, j
  real x(10,10), y(100), z(10,10)
  equivalence (x(1,1), y(1))
  do j = 1, 10
    do i = 1, 10
      x(i,j) = i + 10*j
    end do
  end do
  do i = 2, 10
    do j = 1, 10
      x(i,j) = x(i-1,j) + y(i + 10*(j-1) - 1) * 0.5
    end do
  end do
  do j = 1, 10
    do i = 1, 10
      z(i,j) = y(i + 10*(j-1)) + x(i,j)
    end do
  end do
  r(1) = sum(x); r(2) = x(3,4); r(3) = z(10,10); r(4) = sum(z(:,3))
end subroutine

subroutine unrolled(r)
  real r(4)
  integer i, j
  real p(8,8), q(64), s(8)
  equivalence (p(1,1), q(1))
  do i = 1, 64
    q(i) = mod(i, 7)
  end do
  do i = 1, 8
    s(i) = 0
    do j = 1, 8
      s(i) = s(i) + p(i,j) * q(j) * 0.125
      q(j + 8*(i-1)) = mod(s(i), 10.0)
    end do
  end do
  r(1) = sum(s); r(2) = sum(q); r(3) = p(8,8); r(4) = s(3)
end subroutine

subroutine screp(r)
  real r(4)
  integer i
  real u(30), v(30)
  equivalence (u(2), v(1))
  do i = 1, 30
    u(i) = i
  end do
  do i = 2, 29
    u(i) = u(i-1) + v(i)
    v(i) = v(i) + u(i+1)
  end do
  r(1) = sum(u); r(2) = u(10); r(3) = v(10); r(4) = u(30)
end subroutine

subroutine dist(r)
  real r(4)
  integer i
  real g(20), h(20), w(20)
  equivalence (g(5), h(1))
  do i = 1, 20
    g(i) = i
    w(i) = 0
  end do
  do i = 1, 15
    h(i) = g(i) + 1
    w(i) = g(i+1) * 2
  end do
  r(1) = sum(g); r(2) = sum(w); r(3) = h(4); r(4) = w(15)
end subroutine

subroutine incommon(r)
  real r(4)
  integer i
  real e(10), f(10)
  common /blk/ e
  equivalence (e(3), f(1))
  do i = 1, 10
    e(i) = i * i
  end do
  do i = 1, 8
    f(i) = e(i) + f(i)
  end do
  r(1) = sum(e); r(2) = e(4); r(3) = f(8); r(4) = e(10)
end subroutine

program p305
  use chk
  implicit none
  real r(4)
  call fuse_ok(r);    print '(a,4f10.1)', 'fuse_ok   ', r; call acc(r)
  call fuse_back(r);  print '(a,4f10.1)', 'fuse_back ', r; call acc(r)
  call fuse_fwd(r);   print '(a,4f10.1)', 'fuse_fwd  ', r; call acc(r)
  call fuse_mixed(r); print '(a,4f10.1)', 'fuse_mixed', r; call acc(r)
  call nest2(r);      print '(a,4f10.1)', 'nest2     ', r; call acc(r)
  call unrolled(r);   print '(a,4f12.4)', 'unrolled  ', r; call acc(r)
  call screp(r);      print '(a,4f10.1)', 'screp     ', r; call acc(r)
  call dist(r);       print '(a,4f10.1)', 'dist      ', r; call acc(r)
  call incommon(r);   print '(a,4f10.1)', 'incommon  ', r; call acc(r)
  print '(a,f16.2)', 'total', total
  print '(a)', 'OK'
end program
