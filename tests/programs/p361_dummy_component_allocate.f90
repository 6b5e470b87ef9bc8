! ALLOCATE of pointer arrays of a type with REAL(8) components through
! dummies (a component of a dummy structure, an element of an array of
! structures passed whole or as an element, a pointer dummy), then
! structure constructors stored into their elements: the storage holds
! every element, so the heap stays whole for the next allocations.
module geom
  implicit none
  type pt
    double precision :: x, y
  end type
  type poly
    integer :: n
    type(pt), pointer :: v(:)
    double precision :: area
  end type
contains
  subroutine mk(p, n)
    type(poly), intent(out) :: p
    integer, intent(in) :: n
    integer :: i
    p%n = n
    allocate(p%v(n))
    p%v(1) = pt(0d0, 0d0)
    do i = 2, n
      p%v(i) = pt(dble(i), dble(i * i))
    end do
    p%area = 0.5d0 * n
  end subroutine
  subroutine mkv(v, n)
    type(pt), pointer :: v(:)
    integer, intent(in) :: n
    allocate(v(n))
    v(n) = pt(-1d0, -2d0)
    v(1:n-1) = pt(4d0, 5d0)
  end subroutine
  recursive function total(v, k) result(s)
    type(pt), intent(in) :: v(:)
    integer, intent(in) :: k
    double precision :: s
    if (k == 0) then
      s = 0d0
    else
      s = v(k)%x + v(k)%y + total(v, k - 1)
    end if
  end function
end module
program t
  use geom
  implicit none
  type(poly) :: ps(3), one
  double precision, allocatable :: w(:)
  integer :: k
  do k = 1, 3
    call mk(ps(k), k + 2)
  end do
  call mk(one, 2)
  call mkv(ps(2)%v, 4)
  allocate(w(1000))
  w = 1d0
  write (*,'(a,i4,f9.2)') 'poly', ps(2)%n, sum(w)
  do k = 1, 3
    write (*,'(2f8.2)') ps(k)%v
    write (*,'(2f8.2)') total(ps(k)%v, size(ps(k)%v)), ps(k)%area
  end do
  write (*,'(4f8.2)') one%v, one%area
  deallocate(w)
  write (*,'(a)') 'OK'
end program
