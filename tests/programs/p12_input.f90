! Input from standard input: list-directed values with repeat counts
! and nulls, formatted fields, a character line, and END= at the end.
program input
  implicit none
  integer :: i, j, k, n, fails
  real :: x(3)
  character(len=16) :: name
  fails = 0
  read (*, *) i, j, k
  write (*, '(a,3i5)') 'integers', i, j, k
  read (*, *) x
  write (*, '(a,3f8.3)') 'reals', x
  if (abs(x(3) - 2.25) > 1.0e-6) fails = fails + 1
  read (*, '(a)') name
  write (*, '(a,a,a)') '[', trim(name), ']'
  read (*, '(2i3)') i, j
  write (*, '(a,2i5)') 'formatted', i, j
  if (i + j /= 579 - 456 + 456) fails = fails + 1
  n = 0
  do
    read (*, *, end=10) k
    n = n + k
  end do
10 write (*, '(a,i5)') 'sum to end', n
  if (n /= 60) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program input
