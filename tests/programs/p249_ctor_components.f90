! Structure constructors whose components are arrays, given by array
! constructors or by array variables: every component ends up with the
! values given, and the components stored next to them are not touched.
! Under WHERE the mask picks the elements assigned, not the elements of
! the components.  Inside an array constructor each structure's array
! component is filled before the structure is stored.
program p249_ctor_components
  implicit none
  type v
    integer :: a(2)
    integer :: b
  end type
  type two
    integer :: a(2)
    real :: r(3)
    integer :: tail
  end type
  type inner
    integer :: a(2)
    integer :: k
  end type
  type outer
    type(inner) :: in
    real :: z(2)
    integer :: tail
  end type
  type(v) :: s, vs(3)
  type(two) :: tw, tws(2)
  type(outer) :: o, os(2)
  integer :: n, j, k(2)
  real :: q(3)
  logical :: m(3)
  n = 2
  k = (/ 4, 5 /)
  q = (/ 0.5, 1.5, 2.5 /)
  s = v((/ 1, n /), 9)
  print *, s%a, s%b
  vs = v(k, -3)
  print *, vs(1)%a, vs(3)%a, vs%b
  tw = two((/ n, 3 /), (/ 1.0, 2.0, real(n) /), 11)
  print *, tw%a, tw%r, tw%tail
  tws = two(k, q, 12)
  print *, tws(2)%a, tws(2)%r, tws%tail
  o = outer(inner((/ 6, n /), 7), (/ 1.5, real(n) /), 13)
  print *, o%in%a, o%in%k, o%z, o%tail
  os = outer(inner(k, 8), q(1:2), 14)
  print *, os(2)%in%a, os(2)%in%k, os(2)%z, os%tail
  do j = 1, 2
    vs(j:3) = v((/ j, j + n /), 20 + j)
  end do
  print *, vs(1)%a, vs(2)%a, vs(3)%a, vs%b
  m = (/ .false., .true., .false. /)
  where (m) vs = v((/ 40, n /), 41)
  print *, vs(2)%a, vs%b
  m = (/ .true., .false., .true. /)
  where (m) vs = v(k, 42)
  print *, vs(1)%a, vs(2)%a, vs(3)%a, vs%b
  vs = (/ v(k, 50), v((/ n, 3 /), 51), v(k + n, 52) /)
  print *, vs(1)%a, vs(2)%a, vs(3)%a, vs%b
  vs = (/ (v((/ j, k(j) /), 60 + j), j = 1, 2), v(k(2:1:-1), 63) /)
  print *, vs(1)%a, vs(2)%a, vs(3)%a, vs%b
  call show(v(k + 1, 30))
  print *, v((/ 7, 8 /), 31)
  print '(a)', 'OK'
contains
  subroutine show(x)
    type(v), intent(in) :: x
    print *, x%a, x%b
  end subroutine
end program
