program shape
  implicit none
  real :: qx(5), w(11)
  qx = (/ 1., 2., 3., 4., 5. /)
  w = 0.5
  call show(qx(2:3))
contains
  subroutine show(v)
    real :: v(:)
    print *, v, size(v)
  end subroutine
end program
