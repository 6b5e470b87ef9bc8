! Control-flow shapes the Analyzer rewrites or removes code from: CYCLE
! and EXIT (two EXITs of one loop), a statement after a GOTO, GOTO to the
! next statement, a loop of GOTOs entered from two places, a DO of zero
! trips and of a trip count known only at run time, a loop whose END DO is
! never reached, computed GO TO (also out of range, also inside an IF
! construct), arithmetic IF,
! alternate returns, END= and ERR= branches, SELECT CASE, DO WHILE and a
! bound with a function call.
module p65m
  integer :: calls = 0
contains
  integer function bound(n)
    integer :: n
    calls = calls + 1
    bound = n
  end function
end module
program p65_ctlflow
  use p65m
  integer :: i, j, k, n, s, t, bad
  real :: x
  n = 7
  bad = 0
  s = 0
  do i = 1, n
    if (mod(i, 2) == 0) cycle
    if (i > 5) exit
    if (i == 4) exit
    s = s + i
  end do
  print *, 'cycle/exit', s, i
  if (s /= 9 .or. i /= 7) bad = bad + 1
  k = 1
  goto 10
  k = 2
10 continue
  goto 11
11 k = k + 10
  print *, 'goto', k
  if (k /= 11) bad = bad + 1
  t = 0
  if (n > 3) goto 20
  t = 100
20 t = t + 1
  if (t < 5) goto 20
  print *, 'entered twice', t
  if (t /= 5) bad = bad + 1
  j = 5
  do i = 1, 0
    j = j + 1
  end do
  print *, 'zero trip', i, j
  if (i /= 1 .or. j /= 5) bad = bad + 1
  s = 0
  do i = 3, n - 10
    s = s + 1
  end do
  print *, 'run-time zero trip', i, s
  if (i /= 3 .or. s /= 0) bad = bad + 1
  do i = 2, n
    s = s + i
    goto 30
  end do
30 print *, 'no second iteration', i, s
  if (i /= 2 .or. s /= 2) bad = bad + 1
  s = 0
  do i = 1, n
    if (i > 100) exit
    s = s + 1
    exit
  end do
  print *, 'exit first', i, s
  if (i /= 1 .or. s /= 1) bad = bad + 1
  do k = 0, 3
    goto (41, 42, 43) k
    print *, 'computed out of range', k
    cycle
41  print *, 'computed 1'
    cycle
42  print *, 'computed 2'
    cycle
43  print *, 'computed 3'
  end do
  ! A computed GO TO whose index is out of range goes on after the IF
  ! construct that holds it: the statement there is reachable.
  k = 5
  j = 0
  if (n > 0) then
    goto (44, 45) k
  else
    goto 46
  end if
  j = 1
  goto 47
44 j = 44
  goto 47
45 j = 45
  goto 47
46 j = 46
47 print *, 'computed in construct', j
  if (j /= 1) bad = bad + 1
  x = -1.5
  if (x) 51, 52, 53
51 print *, 'arith negative'
  goto 54
52 print *, 'arith zero'
  goto 54
53 print *, 'arith positive'
54 continue
  do k = 1, 3
    call alt(k, *61, *62)
    print *, 'alt normal', k
    cycle
61  print *, 'alt 1', k
    cycle
62  print *, 'alt 2', k
  end do
  open (11, status='scratch')
  write (11, *) 42
  rewind (11)
  read (11, *, end=71, err=72) k
  print *, 'read', k
  read (11, *, end=71, err=72) k
  print *, 'not here'
71 print *, 'end branch'
  goto 73
72 print *, 'err branch'
73 close (11)
  do k = 1, 4
    select case (k)
    case (1)
      print *, 'case 1'
    case (2, 3)
      print *, 'case 2 or 3', k
    case default
      print *, 'default', k
    end select
  end do
  k = 0
  do while (k < 3)
    k = k + 1
    if (k == 2) exit
  end do
  print *, 'while', k
  if (k /= 2) bad = bad + 1
  s = 0
  do i = 1, bound(n)
    s = s + i
  end do
  print *, 'call bound', s, calls
  if (s /= 28 .or. calls /= 1) bad = bad + 1
  x = 2.5
  print *, 'doubling', (x + x) - 1.0
  if ((x + x) - 1.0 /= 4.0) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine alt(m, *, *)
    integer :: m
    if (m == 1) return 1
    if (m == 2) return 2
  end subroutine
end program
