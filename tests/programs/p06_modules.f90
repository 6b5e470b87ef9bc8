! Modules and derived types: USE with ONLY and renames, PUBLIC/PRIVATE,
! generic interfaces, defined operators and assignment, module
! procedures, derived-type components and structure constructors.
module geometry
  implicit none
  private
  public :: point, operator(+), assignment(=), norm2d, origin, scale, counter, bump
  type point
    real :: x, y
  end type point
  type(point), parameter :: origin = point(0.0, 0.0)
  integer :: counter = 0
  interface operator(+)
    module procedure add_points
  end interface
  interface assignment(=)
    module procedure point_from_real
  end interface
  interface scale
    module procedure scale_real, scale_int
  end interface
contains
  function add_points(a, b) result(c)
    type(point), intent(in) :: a, b
    type(point) :: c
    c%x = a%x + b%x
    c%y = a%y + b%y
  end function add_points
  subroutine point_from_real(p, r)
    type(point), intent(out) :: p
    real, intent(in) :: r
    p%x = r
    p%y = r
  end subroutine point_from_real
  real function norm2d(p)
    type(point), intent(in) :: p
    norm2d = sqrt(p%x ** 2 + p%y ** 2)
  end function norm2d
  function scale_real(p, f) result(q)
    type(point), intent(in) :: p
    real, intent(in) :: f
    type(point) :: q
    q = point(p%x * f, p%y * f)
  end function scale_real
  function scale_int(p, k) result(q)
    type(point), intent(in) :: p
    integer, intent(in) :: k
    type(point) :: q
    q = point(p%x * k, p%y * k)
  end function scale_int
  subroutine bump()
    counter = counter + 1
  end subroutine bump
end module geometry

module shapes
  use geometry, only: point, pt_norm => norm2d
  implicit none
  type segment
    type(point) :: a, b
    integer :: tag
  end type segment
contains
  real function seglen(s)
    type(segment), intent(in) :: s
    seglen = pt_norm(point(s%b%x - s%a%x, s%b%y - s%a%y))
  end function seglen
end module shapes

program modules
  use geometry
  use shapes, only: segment, seglen
  implicit none
  type(point) :: p, q
  type(segment) :: s
  integer :: fails
  fails = 0
  p = point(3.0, 4.0)
  write (*, '(a,f8.3)') 'norm', norm2d(p)
  if (abs(norm2d(p) - 5.0) > 1.0e-5) fails = fails + 1
  q = p + point(1.0, 1.0)
  write (*, '(a,2f8.3)') 'operator', q%x, q%y
  if (q%x /= 4.0 .or. q%y /= 5.0) fails = fails + 1
  q = 2.5
  write (*, '(a,2f8.3)') 'assignment', q%x, q%y
  q = scale(p, 2.0)
  write (*, '(a,2f8.3)') 'generic real', q%x, q%y
  q = scale(p, 3)
  write (*, '(a,2f8.3)') 'generic int', q%x, q%y
  if (q%y /= 12.0) fails = fails + 1
  s%a = origin
  s%b = point(6.0, 8.0)
  s%tag = 7
  write (*, '(a,f8.3,i3)') 'segment', seglen(s), s%tag
  if (abs(seglen(s) - 10.0) > 1.0e-5) fails = fails + 1
  call bump()
  call bump()
  write (*, '(a,i3)') 'module variable', counter
  if (counter /= 2) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program modules
