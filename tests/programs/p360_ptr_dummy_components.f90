! Components other than the first of elements of pointer arrays reached
! through dummies (a pointer dummy, a pointer component of a dummy
! structure, rank 1 and 2, elements of arrays of structures passed as
! assumed-shape and explicit-shape dummies): read and written at their own
! offsets.
module m1
  type pt
    real :: x, y
  end type
  type poly
    integer :: n
    type(pt), pointer :: v(:)
  end type
contains
  subroutine get(q)
    type(pt), pointer :: q(:)
    integer :: i
    print *, q(1)%y, q(2)%x
    q(2)%y = 5.0
    i = 3
    q(i)%y = q(i)%x + 10.0
    print *, q%y
    q(:)%x = q(:)%y * 2.0
  end subroutine
  subroutine getp(p)
    type(poly) :: p
    integer :: i
    i = 1
    print *, p%v(i)%y
    p%v(2)%y = 7.0
    p%v(p%n)%y = -1.0
    print *, sum(p%v%y)
  end subroutine
  subroutine g(ps, qs)
    type(poly) :: ps(:)
    type(poly) :: qs(2)
    integer :: i, j
    i = 2; j = 3
    print *, ps(i)%v(j)%y, ps(1)%v(2)%x, qs(i)%v(j)%y
    ps(i)%v(j)%y = 99.0
    qs(1)%v(1)%y = -5.0
  end subroutine
  subroutine get2(r)
    type(pt), pointer :: r(:,:)
    r(2,1)%y = 9.0
    print *, r(1,2)%y, r(2,2)%x
  end subroutine
end module
program t
  use m1
  type(pt), pointer :: a(:), b(:,:)
  type(poly) :: pp, aa(2)
  integer :: k
  allocate(a(3), b(2,2))
  a(1) = pt(1.0, 2.0)
  a(2) = pt(3.0, 4.0)
  a(3) = pt(5.0, 6.0)
  call get(a)
  print *, a
  pp%n = 3
  pp%v => a
  call getp(pp)
  print *, a
  b%x = 1.0
  b%y = 2.0
  b(1,2)%y = 8.0
  call get2(b)
  print *, b
  do k = 1, 2
    allocate(aa(k)%v(3))
    aa(k)%v%x = (/ 1.0, 2.0, 3.0 /) * k
    aa(k)%v%y = (/ 10.0, 20.0, 30.0 /) * k
  end do
  call g(aa, aa)
  print *, aa(2)%v, aa(1)%v
  print '(a)', 'OK'
end program
