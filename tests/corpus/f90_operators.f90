! Defined operators and assignment, generic procedures, internal
! procedures, array-valued functions and the remaining declaration forms.
! units: vectors try_vectors
module vectors
  implicit none
  private
  public :: vec, operator(.dot.), operator(-), norm, scale, assignment(=)
  type vec
    real :: x(3)
  end type vec
  interface operator (.dot.)
    module procedure dot_vec
  end interface
  interface operator (-)
    module procedure neg_vec, sub_vec
  end interface
  interface assignment (=)
    module procedure vec_from_array
  end interface
  interface scale
    module procedure scale_real, scale_int
  end interface
contains
  real function dot_vec(a, b)
    type(vec), intent(in) :: a, b
    dot_vec = sum(a%x * b%x)
  end function dot_vec
  function neg_vec(a) result(c)
    type(vec), intent(in) :: a
    type(vec) :: c
    c%x = -a%x
  end function neg_vec
  function sub_vec(a, b) result(c)
    type(vec), intent(in) :: a, b
    type(vec) :: c
    c%x = a%x - b%x
  end function sub_vec
  subroutine vec_from_array(v, a)
    type(vec), intent(out) :: v
    real, dimension(3), intent(in) :: a
    v%x = a
  end subroutine vec_from_array
  function scale_real(v, f) result(w)
    type(vec), intent(in) :: v
    real, intent(in) :: f
    type(vec) :: w
    w%x = v%x * f
  end function scale_real
  function scale_int(v, k) result(w)
    type(vec), intent(in) :: v
    integer, intent(in) :: k
    type(vec) :: w
    w%x = v%x * real(k)
  end function scale_int
  real function norm(v)
    type(vec), intent(in) :: v
    norm = sqrt(v .dot. v)
  end function norm
end module vectors

program try_vectors
  use vectors, only: vec, operator(.dot.), operator(-), norm, scale, assignment(=)
  implicit none
  type(vec) :: a, b
  real :: r(3)
  integer :: i
  a = (/ 1.0, 2.0, 3.0 /)
  b = -a
  b = scale(a - b, 2)
  r = squares(3)
  print *, a .dot. b, norm(b), r, total(r)
contains
  function squares(n)
    integer, intent(in) :: n
    real :: squares(n)
    squares = (/ (real(i * i), i = 1, n) /)
  end function squares
  real function total(v)
    real, intent(in) :: v(:)
    total = sum(v)
  end function total
end program try_vectors
