! Functions with side effects inlined where the program tests them: in a
! DO WHILE condition (tested at every trip), an IF inside a loop, an
! EXIT test, an ELSE IF, a DO loop's bound (evaluated once), a SELECT
! CASE, a logical IF and a GO TO loop.  Each call runs as often as the
! program says.
program p322
  implicit none
  integer :: k, n, i, m
  integer, external :: g
  k = 0
  n = 0
  do while (f(k) < 3)
    n = n + 1
  end do
  print *, n, k
  k = 0
  n = 0
  do while (g(k) + g(k) < 10)
    n = n + 1
  end do
  print *, n, k
  k = 0
  n = 0
  do
    n = n + 1
    if (f(k) >= 4) exit
  end do
  print *, n, k
  k = 10
  if (k < 5) then
    n = 1
  else if (f(k) > 10) then
    n = 2
  else
    n = 3
  end if
  print *, n, k
  k = 0
  m = 0
  do i = 1, 3
    if (i > 1) m = m + f(k)
  end do
  print *, m, k
  k = 0
  m = 0
  do i = 1, f(k) + 2
    m = m + i
  end do
  print *, m, k
  k = 1
  select case (f(k))
  case (2)
    print *, 'two', k
  case default
    print *, 'other', k
  end select
  k = 0
  n = 0
  if (k == 0) n = f(k) + f(k)
  if (k == 5) n = f(k)
  print *, n, k
  k = 0
10 continue
  if (f(k) < 5) goto 10
  print *, k
  print '(a)', 'OK'
contains
  integer function f(k)
    integer :: k
    k = k + 1
    f = k
  end function
end program
integer function g(k)
  integer :: k
  k = k + 1
  g = k
end function
