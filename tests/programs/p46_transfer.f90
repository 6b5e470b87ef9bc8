! TRANSFER with a SOURCE that is computed first (another TRANSFER, a
! CSHIFT, an array expression), to a scalar MOLD of INTEGER, REAL and
! derived type, in assignments, output items and actual arguments.
program p46_transfer
  implicit none
  type t
    integer :: i
    real :: r
  end type
  type(t) :: xs(2), y
  integer :: k(2), j, m(3)
  real :: x
  k = (/ 5, 6 /)
  xs(2) = t(7, 1.5)
  y = transfer(transfer(xs(2), k), xs(1))
  print *, y%i, y%r
  print *, first(transfer(transfer(xs(2), k), xs(1)))
  print *, first(transfer(k, y))
  j = transfer(transfer(7, k, 2), j)
  print *, j
  j = 1 + transfer(transfer(8, k), j)
  print *, j
  x = transfer(transfer(2.5, k), 1.0)
  print *, x
  j = transfer(cshift(k, 1), j)
  print *, j
  j = transfer(k + 1, j)
  print *, j
  print *, transfer(k * 2, j)
  m = (/ 0, 3, 4 /)
  j = transfer(m(2:3) + k, j)
  print *, j
  print '(a)', 'OK'
contains
  integer function first(z)
    type(t) :: z
    first = z%i
  end function
end program
