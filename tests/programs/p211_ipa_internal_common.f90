! A COMMON counter that an internal function increments, read after the
! calls: under -qipa the calls must not be taken to leave it unchanged.
program q
  implicit none
  integer :: calls, k
  common /cnt/ calls
  calls = 0
  do k = 1, 5
    if (f(k) < 0) print *, 'neg'
  end do
  print *, 'calls =', calls
  if (calls == 5) print '(a)', 'OK'
contains
  integer function f(m)
    integer :: m
    integer :: calls
    common /cnt/ calls
    calls = calls + 1
    f = m
  end function
end program
