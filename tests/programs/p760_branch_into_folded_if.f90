! A branch from outside an IF construct into its ELSE block, where the IF
! itself has a condition known at compile time (values from DATA, never
! changed): the optimizer resolves the construct into its THEN part but
! must keep the ELSE block that the branch still reaches.
program p760
  integer :: i1, i2, i3, n, m
  data i1, i2, i3 / 1, 2, 3 /
  n = 0
  if (i2 > i1) then
    n = n + 1
  else
10  n = n + 10
    if (n > 40) goto 20
  end if
  if (n < 30) goto 10
20 continue
  ! The same with the ELSE part taken and the THEN block entered.
  m = 0
  if (i1 > i3) then
30  m = m + 100
  else
    m = m + 1
  end if
  if (m < 200) goto 30
  print *, n, m
  if (n /= 31 .or. m /= 201) then
    print '(a)', 'FAIL'
  else
    print '(a)', 'OK'
  end if
end program
