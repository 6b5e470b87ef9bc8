! Loops: counted DO with steps, zero-trip loops, DO WHILE, CYCLE and EXIT
! (also of an outer loop), nested loops and labelled DO.
program loops
  implicit none
  integer :: i, j, n, s, fails
  fails = 0
  s = 0
  do i = 1, 10, 3
    s = s + i
  end do
  write (*, '(a,i4)') 'step 3 sum', s
  if (s /= 22) fails = fails + 1
  n = 0
  do i = 5, 1
    n = n + 1
  end do
  write (*, '(a,i4)') 'zero trip', n
  if (n /= 0) fails = fails + 1
  s = 0
  do i = 10, 1, -2
    s = s + i
  end do
  write (*, '(a,i4)') 'down by 2', s
  if (s /= 30) fails = fails + 1
  i = 1
  do while (i < 100)
    i = i * 3
  end do
  write (*, '(a,i4)') 'do while', i
  if (i /= 243) fails = fails + 1
  s = 0
  outer: do i = 1, 5
    do j = 1, 5
      if (j > i) cycle outer
      if (i == 5) exit outer
      s = s + j
    end do
  end do outer
  write (*, '(a,i4)') 'cycle/exit', s
  if (s /= 20) fails = fails + 1
  s = 0
  do 10 i = 1, 3
    do 20 j = 1, 4
      s = s + i * j
20  continue
10 continue
  write (*, '(a,i4)') 'labelled', s
  if (s /= 60) fails = fails + 1
  n = 0
  do
    n = n + 1
    if (n >= 7) exit
  end do
  write (*, '(a,i4)') 'bare do', n
  if (n /= 7) fails = fails + 1
  write (*, '(a,i4)') 'index after loop', i
  if (i /= 4) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program loops
