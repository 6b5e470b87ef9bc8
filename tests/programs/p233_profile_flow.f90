! Control flow of every kind, for runs of instrumented programs: IF and
! ELSE IF chains, SELECT CASE with and without a default, arithmetic and
! computed GO TO, jumps out of loops, CYCLE and EXIT, DO WHILE, nested and
! zero-trip loops, loops with calls in their bounds, WHERE, internal and
! recursive procedures, alternate returns.  The checks are the same with
! counters added to every path.
module flowmod
  implicit none
  integer :: calls = 0
contains
  integer function bound(n)
    integer, intent(in) :: n
    calls = calls + 1
    bound = n
  end function
end module

program profile_flow
  use flowmod
  implicit none
  integer :: i, j, k, r, fails, n
  integer :: a(8), b(8)
  fails = 0

  r = 0
  do i = 1, 12
    if (mod(i, 3) == 0) then
      r = r + 1
    else if (mod(i, 3) == 1) then
      r = r + 10
    else
      r = r + 100
    end if
  end do
  write (*, '(a,i6)') 'if chain', r
  if (r /= 444) fails = fails + 1

  r = 0
  do i = 0, 6
    select case (i)
    case (0)
      r = r + 1
    case (1:2)
      r = r + 10
    case (4, 6)
      r = r + 100
    end select
    select case (i)
    case (3)
      r = r + 1000
    case default
      r = r + 10000
    end select
  end do
  write (*, '(a,i6)') 'select', r
  if (r /= 61221) fails = fails + 1

  r = 0
  do i = -2, 2
    if (i) 10, 20, 30
10  r = r + 1
    goto 40
20  r = r + 10
    goto 40
30  r = r + 100
40  continue
    go to (51, 52), i + 3
    r = r + 1000
    cycle
51  r = r + 10000
    cycle
52  r = r + 20000
  end do
  write (*, '(a,i6)') 'goto', r
  if (r /= 33212) fails = fails + 1

  r = 0
  do i = 1, 100
    if (i > 7) goto 60
    r = r + i
  end do
60 continue
  do i = 1, 10
    if (mod(i, 2) == 0) cycle
    if (i > 8) exit
    r = r + 100
  end do
  write (*, '(a,i6)') 'leave', r
  if (r /= 428) fails = fails + 1

  r = 0
  k = 1
  do while (k < 1000)
    k = k * 3
    r = r + 1
  end do
  n = 0
  do i = 1, n
    r = r + 1000
  end do
  do i = 5, 1, -2
    do j = i, 6
      r = r + 10
    end do
  end do
  do i = 1, bound(4)
    r = r + 100
  end do
  write (*, '(a,i6,i3)') 'loops', r, calls
  if (r /= 527 .or. calls /= 1) fails = fails + 1

  a = (/ (i, i = 1, 8) /)
  where (a > 4)
    b = a * 2
  elsewhere
    b = -a
  end where
  write (*, '(a,8i4)') 'where', b
  if (sum(b) /= 42) fails = fails + 1

  r = 0
  call twice(r)
  write (*, '(a,i6)') 'internal', r
  if (r /= 22) fails = fails + 1
  write (*, '(a,i8)') 'recursive', fact(10)
  if (fact(10) /= 3628800) fails = fails + 1

  r = 0
  do i = 1, 3
    call pick(i, r, *70, *80)
    r = r + 1
    cycle
70  r = r + 10
    cycle
80  r = r + 100
  end do
  write (*, '(a,i6)') 'alternate', r
  if (r /= 111) fails = fails + 1

  if (fails == 0) then
    write (*, '(a)') 'OK'
  else
    write (*, '(a,i3)') 'FAILED', fails
  end if
contains
  subroutine twice(x)
    integer, intent(inout) :: x
    integer :: m
    do m = 1, 2
      x = x + 11
    end do
  end subroutine
  recursive integer function fact(m) result(f)
    integer, intent(in) :: m
    if (m <= 1) then
      f = 1
      return
    end if
    f = m * fact(m - 1)
  end function
end program

subroutine pick(i, r, *, *)
  integer i, r
  if (i == 1) return
  if (i == 2) return 1
  r = r + 0
  return 2
end subroutine
