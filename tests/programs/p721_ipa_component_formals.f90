! Structure arguments whose procedures reach them only through their
! components: a constructor built from a row section with a variable
! subscript, read by internal functions with scalar and array results;
! a structure whose component an external subroutine sets, directly and
! through a further call that gets the component itself.  The whole-
! program step must see each formal as read (or written) for the stores
! into the structure to stay and for its values not to be taken as
! unchanged across the call.
module p721_types
  type vec
    real :: c(2)
  end type
  type cell
    integer :: k
    real :: w(3)
  end type
end module

program p721
  use p721_types
  implicit none
  real :: a(2,2), r, rr(2)
  integer :: i, nbad
  type(cell) :: q
  external setw
  nbad = 0
  a = reshape((/ 1., 2., 3., 4. /), (/ 2, 2 /))
  i = 1
  r = second(vec(a(i,:)))
  rr = both(vec(a(i,:)))
  print '(3f6.1)', r, rr
  if (r /= 3. .or. any(rr /= (/ 1., 3. /))) nbad = nbad + 1
  i = 2
  r = second(vec(a(i,:)))
  print '(f6.1)', r
  if (r /= 4.) nbad = nbad + 1
  q%k = 7
  q%w = 0.
  call setw(q, 2.5)
  print '(i3,3f6.1)', q%k, q%w
  if (q%k /= 8 .or. any(q%w /= (/ 2.5, 0., 5. /))) nbad = nbad + 1
  if (nbad == 0) print '(a)', 'OK'
contains
  real function second(x)
    type(vec), intent(in) :: x
    second = x%c(2)
  end function
  function both(x)
    type(vec), intent(in) :: x
    real :: both(2)
    both = x%c
  end function
end program

subroutine setw(p, v)
  use p721_types
  type(cell) :: p
  real :: v
  external twice
  p%w(1) = v
  p%k = p%k + 1
  call twice(p%w(3), v)
end subroutine

subroutine twice(y, v)
  real :: y, v
  y = 2 * v
end subroutine
