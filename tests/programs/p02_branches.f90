! Branches: IF forms, arithmetic IF, computed and assigned GO TO,
! SELECT CASE on integers and characters, alternate returns.
program branches
  implicit none
  integer :: i, k, r, fails
  character(len=5) :: word
  fails = 0
  r = 0
  do i = -1, 1
    if (i) 10, 20, 30
10  r = r + 1
    goto 40
20  r = r + 10
    goto 40
30  r = r + 100
40  continue
  end do
  write (*, '(a,i5)') 'arithmetic if', r
  if (r /= 111) fails = fails + 1
  r = 0
  do i = 0, 4
    go to (51, 52, 53), i
    r = r + 1000
    cycle
51  r = r + 1
    cycle
52  r = r + 2
    cycle
53  r = r + 3
  end do
  write (*, '(a,i5)') 'computed goto', r
  if (r /= 2006) fails = fails + 1
  assign 61 to k
  go to k
  fails = fails + 1
61 continue
  r = 0
  do i = 0, 9
    select case (i)
    case (:1)
      r = r + 1
    case (2, 4:5)
      r = r + 10
    case (7:)
      r = r + 100
    case default
      r = r + 1000
    end select
  end do
  write (*, '(a,i5)') 'select case', r
  if (r /= 2332) fails = fails + 1
  word = 'beta'
  select case (word)
  case ('alpha')
    r = 1
  case ('beta')
    r = 2
  case default
    r = 3
  end select
  write (*, '(a,i5)') 'select char', r
  if (r /= 2) fails = fails + 1
  if (r == 1) then
    r = 10
  else if (r == 2) then
    r = 20
  else
    r = 30
  end if
  if (r /= 20) fails = fails + 1
  call alt(2, *71, *72)
  fails = fails + 1
  goto 73
71 fails = fails + 1
  goto 73
72 write (*, '(a)') 'alternate return 2'
73 continue
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program branches

subroutine alt(n, *, *)
  integer n
  if (n == 1) return 1
  if (n == 2) return 2
end subroutine alt
