! Module state and procedures in more forms: initialized and SAVEd module
! variables, PARAMETER arrays, a generic name shared with a specific,
! optional arguments passed on, assumed-shape dummies with lower bounds
! given arrays of any bounds,
! a pointer set by a module subroutine, substrings of array elements,
! derived-type I/O items and derived-type DATA.
module store
  implicit none
  integer, save :: calls = 0
  integer, parameter :: primes(5) = (/ 2, 3, 5, 7, 11 /)
  type item
    character(len=4) :: tag
    integer :: n
  end type item
  interface area
    module procedure area
    module procedure area_rect
  end interface
contains
  real function area(r)
    real, intent(in) :: r
    calls = calls + 1
    area = 3.0 * r * r
  end function area
  real function area_rect(w, h)
    real, intent(in) :: w, h
    calls = calls + 1
    area_rect = w * h
  end function area_rect
  integer function outer(k)
    integer, intent(in), optional :: k
    outer = inner(k)
  end function outer
  integer function inner(k)
    integer, intent(in), optional :: k
    if (present(k)) then
      inner = k
    else
      inner = -1
    end if
  end function inner
  integer function first_index(v)
    integer, intent(in) :: v(0:)
    first_index = lbound(v, 1) * 100 + v(0) + ubound(v, 1)
  end function first_index
  subroutine evens(v, p)
    integer, intent(in), target :: v(:)
    integer, pointer :: p(:)
    p => v(2:size(v):2)
  end subroutine evens
end module store

program more
  use store
  implicit none
  integer, target :: t(6)
  integer :: u(-2:3)
  integer, allocatable :: w(:)
  integer, pointer :: q(:)
  character(len=3) :: names(3)
  type(item) :: it, list(2)
  data it /item('abcd', 9)/
  integer :: fails
  fails = 0
  write (*, '(a,2f8.2,i3)') 'generic and specific', area(1.0), area(2.0, 3.0), calls
  if (calls /= 2) fails = fails + 1
  write (*, '(a,5i3,i5)') 'parameter array', primes, sum(primes(2:4))
  write (*, '(a,2i4)') 'optional passed on', outer(), outer(7)
  if (outer() /= -1 .or. outer(7) /= 7) fails = fails + 1
  t = (/ 1, 2, 3, 4, 5, 6 /)
  write (*, '(a,i6)') 'lower bound 0', first_index(t)
  if (first_index(t) /= 6) fails = fails + 1
  u = (/ 7, 8, 9, 10, 11, 12 /)
  allocate(w(3:5))
  w = (/ 20, 21, 22 /)
  write (*, '(a,3i6)') 'any actual bounds', first_index(u), first_index(w), first_index(u(1:))
  if (first_index(u) /= 12 .or. first_index(w) /= 22 .or. first_index(u(1:)) /= 12) fails = fails + 1
  call evens(t, q)
  write (*, '(a,3i3)') 'pointer argument', q
  if (sum(q) /= 12) fails = fails + 1
  names(1) = 'one'
  names(2) = 'two'
  names(3) = 'six'
  write (*, '(a,3(1x,a))') 'character array', names
  write (*, '(a,2a2,a1)') 'element substrings', names(1)(2:3), names(2)(1:2), names(3)(3:3)
  if (names(2)(2:2) /= 'w') fails = fails + 1
  list(1) = it
  list(2) = item('wxyz', 4)
  write (*, '(a,2(1x,a,i3))') 'derived items', list
  if (list(1)%n + list(2)%n /= 13) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program more
