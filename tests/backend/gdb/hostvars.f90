program hostvars
  implicit none
  integer :: hn, k
  real :: qx(5)
  call setup(hn, qx)
  k = 1
  call inner(k)
  print *, k, hn, qx(5)
contains
  subroutine inner(j)
    integer :: j
    j = j + hn + int(qx(2))
  end subroutine
end program

subroutine setup(m, a)
  integer :: m
  real :: a(5)
  integer :: i
  m = 7
  do i = 1, 5
    a(i) = i
  end do
end subroutine
