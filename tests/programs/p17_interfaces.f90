! Interface blocks for external procedures (plain and generic), USE with
! a rename list and no ONLY, a SEQUENCE type, a recursive subroutine,
! the WHERE statement, and list-directed output where its
! layout is the point.
module consts
  implicit none
  integer, parameter :: big = 1000
  real, parameter :: half = 0.5
end module consts

program interfaces
  use consts, thousand => big
  implicit none
  interface
    real function cube(x)
      real, intent(in) :: x
    end function cube
    subroutine triple(k)
      integer, intent(inout) :: k
    end subroutine triple
  end interface
  interface twice
    integer function twice_i(k)
      integer, intent(in) :: k
    end function twice_i
    real function twice_r(x)
      real, intent(in) :: x
    end function twice_r
  end interface
  type pair
    sequence
    integer :: a, b
  end type pair
  type(pair) :: p
  integer :: k, v(6), fails
  fails = 0
  write (*, '(a,f8.2)') 'explicit interface', cube(1.5)
  k = 4
  call triple(k)
  write (*, '(a,i5)') 'subroutine interface', k
  if (k /= 12) fails = fails + 1
  write (*, '(a,i5,f8.2)') 'generic external', twice(21), twice(half)
  if (twice(21) /= 42) fails = fails + 1
  write (*, '(a,i6)') 'renamed', thousand
  if (thousand /= 1000) fails = fails + 1
  p = pair(3, 4)
  write (*, '(a,2i3)') 'sequence type', p
  k = 0
  call countdown(5, k)
  write (*, '(a,i4)') 'recursive subroutine', k
  if (k /= 15) fails = fails + 1
  v = (/ 3, -1, 4, -1, 5, -9 /)
  where (v < 0) v = 0
  write (*, '(a,6i3)') 'where statement', v
  if (minval(v) /= 0) fails = fails + 1
  print *, 12, -3, 'text', .true., .false.
  print *, 'a', 'b', 7
  write (*, *) (k, k = 1, 3)
  print *, (/ 1.0, -0.5, 1.0e10 /), 0.1d0, 1.0 / 3.0
  print *, (1.5, -2.0), .true., 'x', 2.5
  print *, (/ (7, k = 1, 12) /)
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains
  recursive subroutine countdown(n, acc)
    integer, intent(in) :: n
    integer, intent(inout) :: acc
    if (n == 0) return
    acc = acc + n
    call countdown(n - 1, acc)
  end subroutine countdown
end program interfaces

real function cube(x)
  real, intent(in) :: x
  cube = x ** 3
end function cube

subroutine triple(k)
  integer, intent(inout) :: k
  k = 3 * k
end subroutine triple

integer function twice_i(k)
  integer, intent(in) :: k
  twice_i = 2 * k
end function twice_i

real function twice_r(x)
  real, intent(in) :: x
  twice_r = 2.0 * x
end function twice_r
