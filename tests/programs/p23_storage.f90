! Storage of dummies, descriptors and pointers: adjustable arrays inside
! RECURSIVE procedures and through ENTRY points, automatic objects sized
! by inquiries of dummies, module pointers shared by procedures, NULLIFY
! of pointer components of a self-referential type, internal procedures
! named as external ones, pointer function results used as values, array
! results sized by elements of array dummies.
module p23_m
  implicit none
contains
  ! Array results sized by elements of an array dummy, given to a call.
  function shaped(n)
    integer n(:)
    integer :: shaped(n(1), n(2) + n(3))
    shaped = 7
  end function
  function shaped2(m)
    integer m(:,:)
    integer :: shaped2(m(1, 2), m(2, 1) + 1)
    shaped2 = 5
  end function
  subroutine showshape(a)
    integer a(:,:)
    print '(a, 3i3)', 'result shape', shape(a), a(size(a, 1), size(a, 2))
  end subroutine
  subroutine shapes
    integer :: v(4), u(0:2), w(2, 2)
    v = (/9, 2, 3, 1/)
    u = (/3, 2, 2/)
    w = 2
    call showshape(shaped((/2, 3, 0/)))
    call showshape(shaped(v(2:4)))
    call showshape(shaped(u))
    call showshape(shaped2(w))
  end subroutine
  ! Automatic objects bounded by inquiries of dummies whose descriptors
  ! are made at entry: other lower bounds, an adjustable array.
  subroutine autolb(b)
    integer :: b(5:)
    integer :: c(ubound(b, 1))
    c = 7
    print '(a, 3i3)', 'ubound automatic', b(5), size(c), c(size(c))
  end subroutine
  subroutine autoadj(a, n)
    integer n
    real a(n, *)
    real c(size(a, 1)), d(ubound(a, 1) + 1)
    c = 7
    d = 8
    print '(a, 2i3, 2f5.1)', 'adjustable automatic', size(c), size(d), c(1), d(1)
  end subroutine
  subroutine autochr(b, str)
    integer :: b(-1:)
    character(len=*) :: str
    character(len=ubound(b, 1)) :: loc
    integer :: c(lbound(b, 1):ubound(b, 1)), e(len(str))
    loc = 'xyz'
    c = 3
    print '(a, 4i3, 1x, a)', 'character automatic', len(loc), lbound(c), ubound(c), size(e), loc
  end subroutine
  ! The bounds of an adjustable dummy in a recursive procedure.
  recursive subroutine rfill(a, lda, n)
    integer lda, n
    double precision a(lda, *)
    a(1, n) = 5.0d0 + n
    if (n > 1) call rfill(a, lda, n - 1)
  end subroutine
end module

! Module pointers allocated in one procedure, used in others.
module p23_ptr
  integer, pointer :: mp(:), ms, mq(:,:)
  character(len=3), pointer :: mc(:)
  integer, target :: mtg(5) = (/1, 2, 3, 4, 5/)
contains
  integer function msum()
    msum = sum(mp)
  end function
end module

subroutine mfill
  use p23_ptr
  allocate(mp(3), ms, mq(2, 3), mc(2))
  mp = 4
  ms = 11
  mq = 2
  mq(2, 3) = 9
  mc = 'abc'
end subroutine

subroutine mshow
  use p23_ptr
  print '(a, 4l2)', 'module pointers', associated(mp), associated(ms), associated(mq), associated(mc)
  print '(a, 8i3, 1x, 2a3)', 'module values', mp, ms, shape(mq), mq(2, 3), msum(), mc
  mp => mtg(2:4)
end subroutine

subroutine magain
  use p23_ptr, only: r => mp
  print '(a, 4i3)', 'module renamed', r, size(r)
end subroutine

! NULLIFY of pointer components, through pointers and a function result.
module p23_list
  type node
    integer :: v
    type(node), pointer :: l, r
  end type
contains
  function follow(x)
    type(node), pointer :: x
    type(node), pointer :: follow
    nullify(follow)
    if (associated(x%r)) follow => x%r
  end function
end module

subroutine lists
  use p23_list
  type(node), pointer :: h, b
  allocate(h)
  h%v = 1
  nullify(h%l)
  nullify(h%r)
  allocate(h%l)
  h%l%v = 3
  nullify(h%l%l, h%l%r)
  print '(a, 2i3, 2l2)', 'nullified components', h%v, h%l%v, associated(h%r), associated(h%l%l)
  b => follow(h)
  print '(a, l2, i3)', 'nullified result', associated(b), h%v
  allocate(h%r)
  h%r%v = 8
  nullify(h%r%l, h%r%r)
  b => follow(h)
  print '(a, l2, 2i3)', 'followed result', associated(b), b%v, h%v
end subroutine

! An internal procedure is local to its host: an external procedure of
! the same name is another procedure.
subroutine twin
  print '(a)', 'external twin'
end subroutine

subroutine hosttwin
  call twin
contains
  subroutine twin
    print '(a)', 'internal twin'
  end subroutine
end subroutine

! Pointer-valued functions (one with an ENTRY) referenced where the
! value of the target is wanted.
function pf()
  integer, pointer :: pf, pg
  allocate(pf)
  pf = 3
  return
  entry pg()
  allocate(pg)
  pg = 4
end function

module p23_pf
  type pt
    integer :: a, b
  end type
contains
  function ip(n)
    integer :: n
    integer, pointer :: ip
    allocate(ip)
    ip = n * 10
  end function
  function rp()
    real, pointer :: rp
    allocate(rp)
    rp = 2.5
  end function
  function tp()
    type(pt), pointer :: tp
    allocate(tp)
    tp%a = 1
    tp%b = 2
  end function
  subroutine take(k)
    integer :: k
    print '(a, i4)', 'pointer result actual', k
  end subroutine
end module

subroutine pvalues
  use p23_pf
  interface
    function pf()
      integer, pointer :: pf
    end function
    function pg()
      integer, pointer :: pg
    end function
  end interface
  integer :: x
  real :: y
  type(pt) :: z
  integer, pointer :: q
  print '(a, 3i3)', 'pointer results', pf() + pg(), pf(), pg()
  x = ip(1)
  y = rp() * 2
  z = tp()
  print '(a, i4, 2f5.1, 2i3)', 'pointer values', x, y, rp(), z%a, z%b
  x = ip(2) + 1
  if (ip(3) > 20) print '(a, i4)', 'pointer compared', x
  call take(ip(4))
  q => ip(5)
  print '(a, 2i4)', 'pointer assigned', q, ip(6) + q
end subroutine

! An array function result assigned to a variable that the function
! reads by host association, through a dummy, a module or COMMON.
module p23_alias
  integer :: ma(1)
contains
  function mf()
    integer :: mf(1)
    mf = -5
    mf = ma - mf
  end function
  subroutine mbar
    ma = 5
    ma = mf()
    print '(a, i4)', 'module result', ma(1)
  end subroutine
end module

subroutine aliasing
  use p23_alias
  integer :: a(1), c(1)
  common /p23c/ c
  a = 5
  a = hf()
  print '(a, i4)', 'host result', a(1)
  a = 5
  call viadummy(a)
  print '(a, i4)', 'dummy result', a(1)
  call mbar
  c = 5
  c = cf()
  print '(a, i4)', 'common result', c(1)
contains
  function hf()
    integer :: hf(1)
    hf = -5
    hf = a - hf
  end function
  ! A sibling that needs no frame of its own calls one that does.
  subroutine viadummy(x)
    integer :: x(1)
    x = hf()
  end subroutine
  function cf()
    integer :: cf(1), cc(1)
    common /p23c/ cc
    cf = -5
    cf = cc - cf
  end function
end subroutine

! Pointer assignment to a whole allocatable array (the pointer takes its
! bounds) and to sections without bounds of a pointer or an allocatable.
subroutine ptrbounds
  real, target :: a(-10:10)
  real, target, allocatable :: b(:,:,:)
  real, pointer :: p(:), p2(:), q(:,:,:)
  integer :: i
  do i = -10, 10
    a(i) = real(i)
  end do
  p => a
  p2 => p
  print '(a, 4i4, 2f6.1)', 'pointer bounds', lbound(p), ubound(p), lbound(p2), ubound(p2), p(-10), p2(10)
  p => a(:)
  p2 => p(:)
  print '(a, 4i4, 2f6.1)', 'section bounds', lbound(p), ubound(p), lbound(p2), ubound(p2), p(1), p2(21)
  allocate(b(-5:5, 10:20, 0:3))
  b = 2.5
  b(-5, 10, 0) = 1.5
  q => b
  print '(a, 6i4, f6.1)', 'allocatable target', lbound(q), ubound(q), q(-5, 10, 0)
  q => b(:, :, :)
  print '(a, 6i4, f6.1)', 'allocatable section', lbound(q), ubound(q), q(1, 1, 1)
end subroutine

recursive subroutine radj(a, lda)
  integer lda
  double precision a(lda, *)
  a(1, 2) = 5.0d0
end subroutine

! Entry points with adjustable dummies: each computes the bounds again.
subroutine e1(b, n)
  integer n, m
  integer b(n, n)
  b(n, 1) = 1
  return
  entry e2(b, n)
  b(n, n) = 9
  return
  entry e3(m, b, n)
  b(m, n) = 4
end subroutine

recursive subroutine re1(a, m, n)
  integer m, n
  real a(m, n)
  a(m, n) = 5.0
  if (n > 1) call re1(a, m, n - 1)
  return
  entry re2(a, m, n)
  a(m, n) = a(m, n) + 2.0
  if (n < 3) call re2(a, m, n + 1)
end subroutine

program p23
  use p23_m
  implicit none
  double precision x(2, 2), z(3, 3)
  integer ix(9), iy(4)
  real y(2, 3)
  x = 1.0d0
  call radj(x, 2)
  print '(a, 4f5.1)', 'recursive adjustable', x
  z = 0.0d0
  call rfill(z, 3, 3)
  print '(a, 9f5.1)', 'recursive module', z
  iy = 0
  call e2(iy, 2)
  print '(a, 4i2)', 'entry 2-d', iy
  ix = 0
  call e1(ix, 3)
  call e2(ix, 2)
  call e3(2, ix, 3)
  print '(a, 9i2)', 'entries', ix
  y = 1.0
  call re1(y, 2, 3)
  call re2(y, 2, 1)
  print '(a, 6f5.1)', 'recursive entries', y
  ix(1:3) = 7
  call autolb(ix(1:3))
  y = 1.0
  call autoadj(y, 2)
  call autochr(iy, 'abcd')
  call lists
  call ptrbounds
  call aliasing
  call shapes
  call pvalues
  call twin
  call hosttwin
  call twin
  call mfill
  call mshow
  call magain
  print '(a)', 'OK'
end program
