! Blank COMMON declared in a module is the blank COMMON of every unit:
! the units that use the module and those that declare it themselves see
! the same storage, beside a named block declared the same way.
module m604
  implicit none
  common a, b
  real :: a, b
  common /named604/ k
  integer :: k
end module m604

subroutine set_z(re, im)
  implicit none
  real, intent(in) :: re, im
  common z
  complex :: z
  z = cmplx(re, im)
end subroutine set_z

subroutine get_z(w)
  implicit none
  complex, intent(out) :: w
  common z
  complex :: z
  w = z
end subroutine get_z

integer function get_k()
  implicit none
  common /named604/ k
  integer :: k
  get_k = k
end function get_k

program p604
  use m604
  implicit none
  complex :: w
  integer :: nbad
  integer, external :: get_k
  nbad = 0
  a = 1.0
  b = 2.0
  k = 42
  call get_z(w)
  print *, 'module to unit', w
  if (w /= (1.0, 2.0)) nbad = nbad + 1
  call set_z(3.5, -4.0)
  print *, 'unit to module', a, b
  if (a /= 3.5 .or. b /= -4.0) nbad = nbad + 1
  print *, 'named', get_k()
  if (get_k() /= 42) nbad = nbad + 1
  call bump()
  call get_z(w)
  print *, 'contained', w
  if (w /= (4.5, -4.0)) nbad = nbad + 1
  if (nbad == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAILED', nbad
  end if
contains
  subroutine bump()
    a = a + 1.0
  end subroutine bump
end program p604
