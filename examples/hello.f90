program hello
  implicit none
  integer :: i
  do i = 1, 3
    print *, 'Hello from yf90, line', i
  end do
end program hello
