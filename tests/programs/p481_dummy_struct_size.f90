! SIZE of a dummy array of structures gives the array a descriptor of its
! own; the components of its elements (d(k)%y, not only the first one) are
! still found at their offsets in the element, for an explicit-shape, an
! adjustable and an assumed-shape dummy, and a unit that only takes SIZE
! of another dummy changes nothing in the others.
module m481
  type s
    integer :: tag, y
    real :: w
  end type
contains
  subroutine adjustable(d, n)
    integer :: n, k
    type(s) :: d(n)
    do k = 1, n
      d(k)%y = 10 * k
      d(k)%w = d(k)%tag + 0.5
    end do
    print *, 'adjustable', size(d), (d(k)%tag, d(k)%y, k = 1, n)
  end subroutine
  subroutine fixed(d)
    type(s) :: d(3)
    integer :: k
    do k = 1, size(d)
      d(k)%y = d(k)%y + 1
    end do
    print *, 'fixed', (d(k)%y, k = 1, 3)
  end subroutine
  subroutine assumed(d)
    type(s) :: d(:)
    integer :: k
    do k = 1, size(d)
      d(k)%y = d(k)%y + 100
    end do
    print *, 'assumed', size(d), (d(k)%y, d(k)%w, k = 1, size(d))
  end subroutine
  subroutine untouched(d, n)
    integer :: n, k
    type(s) :: d(n)
    print *, 'untouched', (d(k)%tag, d(k)%y, k = 1, n)
  end subroutine
  subroutine other(x)
    real :: x(:)
    print *, 'other', size(x)
  end subroutine
end module

program t
  use m481
  type(s) :: z(3)
  real :: r(2)
  z%tag = (/ 1, 2, 3 /)
  z%y = 0
  call adjustable(z, 3)
  call fixed(z)
  call assumed(z)
  call untouched(z, 3)
  call other(r)
  print *, z%tag, z%y, z%w
  call inner(z, 3)
  print *, z%y
  print '(a)', 'OK'
contains
  subroutine inner(d, n)
    integer :: n, k
    type(s) :: d(n)
    do k = 1, n
      d(k)%y = -k
    end do
    print *, 'inner', (d(k)%tag, d(k)%y, k = 1, n), size(d)
  end subroutine
end
