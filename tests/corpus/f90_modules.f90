! Modules, derived types, interfaces and module procedures.
! units: kinds shapes use_shapes
module kinds
  implicit none
  integer, parameter :: sp = kind(1.0), dp = selected_real_kind(12)
  integer, parameter, public :: ik = selected_int_kind(9)
end module kinds

module shapes
  use kinds, only: dp, wp => sp
  implicit none
  private
  public :: point, circle, area, operator(+), assignment(=), make_point
  type point
    sequence
    real(dp) :: x, y
  end type point
  type, public :: circle
    type(point) :: centre
    real(dp) :: radius
  end type circle
  type :: node
    private
    integer :: value
    type(node), pointer :: next
  end type node
  interface area
    module procedure circle_area
  end interface
  interface operator (+)
    module procedure add_points
  end interface
  interface assignment (=)
    module procedure point_from_real
  end interface
  interface
    function ext_norm(p) result(r)
      real :: r
      real, intent(in) :: p(:)
    end function ext_norm
  end interface
  integer, save :: counter = 0
  real(wp), dimension(3), target :: buffer
contains
  function make_point(x, y) result(p)
    real(dp), intent(in) :: x
    real(dp), intent(in), optional :: y
    type(point) :: p
    p%x = x
    if (present(y)) then
      p%y = y
    else
      p%y = 0.0_dp
    end if
  end function make_point
  function add_points(a, b) result(c)
    type(point), intent(in) :: a, b
    type(point) :: c
    c = point(a%x + b%x, a%y + b%y)
  end function add_points
  subroutine point_from_real(p, r)
    type(point), intent(out) :: p
    real(dp), intent(in) :: r
    p%x = r
    p%y = r
  end subroutine point_from_real
  function circle_area(c) result(a)
    type(circle), intent(in) :: c
    real(dp) :: a
    a = 3.14159_dp * c%radius**2
  end function circle_area
  recursive integer function fact(n) result(f)
    integer, intent(in) :: n
    if (n <= 1) then
      f = 1
    else
      f = n * fact(n - 1)
    end if
  end function fact
  subroutine count_up()
    counter = counter + 1
  end subroutine count_up
end module shapes

program use_shapes
  use shapes
  use kinds, ik4 => ik
  implicit none
  type(point) :: p, q
  type(circle) :: c
  real(dp) :: a
  p = make_point(1.0_dp, y = 2.0_dp)
  q = p + p
  q = 3.0_dp
  c = circle(p, 2.0_dp)
  a = area(c)
  print *, a, q%x
end program use_shapes
