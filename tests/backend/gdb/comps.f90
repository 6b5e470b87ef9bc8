program comps
  implicit none
  type point
    integer :: n
    real :: xy(2)
  end type
  type(point) :: p
  p%n = 5
  p%xy = (/ 1.5, 2.5 /)
  print *, p%n, p%xy
end program
