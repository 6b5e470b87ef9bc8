! A TARGET assumed-shape dummy whose actual is a TARGET array the procedure
! also reaches by name (a module array, a host array): assignments between
! the two names are assignments of one array to itself, shifted, so the
! right side is read whole before anything is stored.
module p209_data
  implicit none
  integer, target :: arr(6)
contains
  subroutine shift_up(arg)
    integer, target :: arg(:)
    arr(2:6) = arg(1:5)
  end subroutine

  subroutine shift_down(arg)
    integer, target :: arg(:)
    arg(1:5) = arr(2:6) * 10
  end subroutine
end module

program p209_tgtdummy
  use p209_data
  implicit none
  integer, target :: h(6)
  integer :: i, nbad
  nbad = 0
  arr = (/ (i, i = 1, 6) /)
  call shift_up(arr)
  print '(6i5)', arr
  if (any(arr /= (/ 1, 1, 2, 3, 4, 5 /))) nbad = nbad + 1
  call shift_down(arr)
  print '(6i5)', arr
  if (any(arr /= (/ 10, 20, 30, 40, 50, 5 /))) nbad = nbad + 1
  h = (/ (i * i, i = 1, 6) /)
  call host(h)
  print '(6i5)', h
  if (any(h /= (/ 1, 1, 4, 9, 16, 25 /))) nbad = nbad + 1
  if (nbad == 0) print '(a)', 'OK'
contains
  subroutine host(x)
    integer, target :: x(:)
    h(2:6) = x(1:5)
  end subroutine
end program
