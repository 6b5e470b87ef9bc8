! Array pointer components of elements of arrays of structures: t(k)%p
! is element k's own pointer with its own descriptor, for a local array,
! a dummy array (assumed-shape and explicit-shape) and an array that a
! pointer holds.  Whole-array operations, the bounds inquiries, ALLOCATE,
! DEALLOCATE, NULLIFY, ASSOCIATED and => read and write element k's
! descriptor, not the first element's.
module p38_aoscomp_m
  implicit none
  type cell
    integer, pointer :: mem(:)
  end type
  type mref
    real, pointer :: p(:,:)
  end type
  type vref
    integer, pointer :: q(:)
  end type
  type inner
    real :: v(3)
  end type
  type outer
    integer :: tag
    type(inner) :: ele
  end type
contains
  ! An element's pointer component as an actual argument: its target with
  ! that element's descriptor, to an assumed-shape dummy and to a POINTER
  ! dummy; and => from it.
  integer function tot(x)
    integer :: x(:)
    tot = sum(x) * 100 + size(x)
  end function
  subroutine bounds(x)
    integer, pointer :: x(:)
    print *, 'bounds', lbound(x), ubound(x), x
  end subroutine
  subroutine pass(a)
    type(cell) :: a(:)
    integer :: k
    integer, pointer :: q(:)
    do k = 1, size(a)
      q => a(k)%mem
      print *, k, tot(a(k)%mem), size(q), lbound(q), associated(a(k)%mem, q)
      call bounds(a(k)%mem)
    end do
  end subroutine
  ! Sections of an element's target, bounded by that element's bounds.
  subroutine sect(a)
    type(cell) :: a(:)
    integer :: k
    integer, pointer :: q(:)
    do k = 1, size(a)
      q => a(k)%mem(lbound(a(k)%mem, 1) + 1:)
      print *, size(q), tot(a(k)%mem(lbound(a(k)%mem, 1):)), sum(a(k)%mem(ubound(a(k)%mem, 1):))
    end do
  end subroutine
  integer function total(a, n)
    type(cell) :: a(:)
    integer :: n, k
    total = 0
    do k = 1, n
      print *, k, size(a(k)%mem), lbound(a(k)%mem), ubound(a(k)%mem), a(k)%mem(ubound(a(k)%mem, 1)), sum(a(k)%mem)
      total = total + sum(a(k)%mem)
      if (any(shape(a(k)%mem) /= (/ size(a(k)%mem) /))) total = -1000
    end do
  end function
  subroutine bump(a, n)
    integer :: n
    type(cell) :: a(n)
    integer :: k
    do k = 1, n
      a(k)%mem = a(k)%mem + 1
      print *, k, size(a(k)%mem), ubound(a(k)%mem, 1), sum(a(k)%mem), maxval(a(k)%mem)
    end do
  end subroutine
  ! Pointers to a component of a section of structures: the stride is the
  ! structure's size.  Array components of the elements of an array that a
  ! pointer holds are subscripted from the element's address.
  subroutine sections(bad)
    integer :: bad
    type(outer), target :: cells(2,3)
    type(inner), pointer :: p(:,:), p1(:), h(:,:)
    integer, pointer :: pt(:,:), pr(:)
    real, pointer :: vp(:)
    integer :: i, j
    do j = 1, 3
      do i = 1, 2
        cells(i,j)%tag = 10*i + j
        cells(i,j)%ele%v = (/ real(i), real(j), real(i+j) /)
      end do
    end do
    pt => cells%tag
    print *, sum(pt), pt(2,3), shape(pt)
    pr => cells(2,:)%tag
    pr = pr + 100
    print *, cells(2,:)%tag, size(pr)
    p1 => cells(:,2)%ele
    print *, size(p1), p1(2)%v
    p => cells%ele
    print *, shape(p), p(2,3)%v
    vp => p(2,2)%v
    vp = (/ 7., 8., 9. /)
    print *, cells(2,2)%ele%v
    p(1,1)%v = 4
    p(1,2)%v(2) = 99
    print *, cells(1,1)%ele%v, cells(1,1)%tag, cells(1,2)%ele%v
    vp => p1(1)%v(2:3)
    print *, vp
    if (any(vp /= (/ 99., 3. /)) .or. cells(1,1)%tag /= 11 .or. sum(pt) /= 402) bad = bad + 1
    allocate(h(2,3))
    h(2,3)%v = (/ 1., 2., 3. /)
    j = 3
    h(1,j)%v = h(2,j)%v + 1
    print *, h(1,3)%v, h(2,j)%v(2), sum(h(1,j)%v)
    if (sum(h(1,j)%v) /= 9.) bad = bad + 1
    deallocate(h)
  end subroutine
  subroutine extents(v)
    type(mref) :: v(:)
    integer :: k
    do k = 1, size(v)
      print *, k, size(v(k)%p, 1), size(v(k)%p, 2), size(v(k)%p), lbound(v(k)%p, 2), shape(v(k)%p)
    end do
  end subroutine
end module

program p38_aoscomp
  use p38_aoscomp_m
  implicit none
  type(cell) :: a(3)
  type(cell), pointer :: pa(:)
  type(mref) :: mv(2)
  type(vref), pointer :: ps
  real, target :: m1(2,3), m2(4,5)
  integer :: k, bad, n
  integer, pointer :: q(:)
  bad = 0

  ! A local array of structures.
  do k = 1, 3
    allocate(a(k)%mem(k))
    a(k)%mem = k
  end do
  do k = 1, 3
    print *, k, size(a(k)%mem), lbound(a(k)%mem), ubound(a(k)%mem), sum(a(k)%mem)
    if (sum(a(k)%mem) /= k*k) bad = bad + 1
  end do
  n = total(a, 3)
  if (n /= 14) bad = bad + 1
  call pass(a)
  call sect(a)
  call bump(a, 3)
  if (sum(a(3)%mem) /= 12) bad = bad + 1
  do k = 1, 3
    allocate(q(5))
    q = (/ 1, 2, 3, 4, 5 /)
    a(k)%mem => q(k:)
  end do
  do k = 1, 3
    print *, sum(a(k)%mem(k:)), sum(a(k)%mem(2:)), lbound(a(k)%mem), ubound(a(k)%mem)
    if (ubound(a(k)%mem, 1) /= 6 - k) bad = bad + 1
  end do

  ! An array of structures that a pointer holds.
  allocate(pa(3))
  do k = 1, 3
    nullify(pa(k)%mem)
  end do
  print *, associated(pa(1)%mem), associated(pa(2)%mem), associated(pa(3)%mem)
  do k = 1, 3
    allocate(pa(k)%mem(2*k:3*k))
    pa(k)%mem = k
    pa(k)%mem(3*k) = 10*k
  end do
  print *, associated(pa(1)%mem), associated(pa(2)%mem), associated(pa(3)%mem)
  do k = 1, 3
    print *, k, size(pa(k)%mem), lbound(pa(k)%mem), ubound(pa(k)%mem), sum(pa(k)%mem)
    if (size(pa(k)%mem) /= k + 1 .or. lbound(pa(k)%mem, 1) /= 2*k) bad = bad + 1
  end do
  print *, pa(2)%mem
  call pass(pa)
  call sect(pa)
  do k = 1, 3
    print *, tot(pa(k)%mem), tot(a(k)%mem)
    call bounds(pa(k)%mem)
  end do
  n = total(pa, 3)
  if (n /= 1 + 10 + 2*2 + 20 + 3*3 + 30) bad = bad + 1
  deallocate(pa(2)%mem)
  print *, associated(pa(1)%mem), associated(pa(2)%mem), associated(pa(3)%mem)
  if (associated(pa(2)%mem) .or. .not. associated(pa(3)%mem)) bad = bad + 1
  deallocate(pa(1)%mem, pa(3)%mem)
  deallocate(pa)

  ! => gives each element's pointer its own target and shape.
  mv(1)%p => m1
  mv(2)%p => m2
  call extents(mv)
  print *, size(mv(2)%p, 1), size(mv(2)%p, 2), size(mv(1)%p)
  if (size(mv(1)%p) /= 6 .or. size(mv(2)%p) /= 20) bad = bad + 1

  call sections(bad)

  ! A pointer component of a structure a pointer points to.
  allocate(ps)
  allocate(ps%q(3))
  ps%q = (/ 1, 2, 3 /)
  print *, associated(ps%q), size(ps%q), sum(ps%q), shape(ps%q), tot(ps%q)
  deallocate(ps%q)
  print *, associated(ps%q)
  if (associated(ps%q)) bad = bad + 1
  deallocate(ps)
  if (bad == 0) print '(a)', 'OK'
end program
