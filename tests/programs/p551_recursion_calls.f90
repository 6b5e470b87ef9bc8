! Recursive procedures whose calls of equal arguments may be merged (they
! read only their arguments, or memory that nothing changes between the
! calls) beside ones whose calls must all happen: a call counter in a
! module and in COMMON, an INTENT(INOUT) dummy, output from inside the
! recursion, a mutual recursion, a dummy the procedure changes through
! another name it is passed by (TARGET), an OPTIONAL dummy.
module p551_counts
  implicit none
  integer :: ncalls = 0
  integer :: w(0:30)
end module p551_counts

program p551
  use p551_counts
  implicit none
  integer :: acc, k, ev, total
  logical :: l1, l2
  integer, target :: t
  common /p551c/ ev
  real(8) :: x
  print '(A,3I10)', 'fib', fib(1), fib(25), fib(32)
  print '(A,3I10)', 'binom', binom(10, 3), binom(20, 10), binom(24, 12)
  x = 1.5d0
  print '(A,F12.4)', 'power', power(x, 10)
  print '(A,I10)', 'ackermann', ack(2, 3)
  ! Calls that change the module must all run.
  ncalls = 0
  k = fibc(20)
  print '(A,2I10)', 'counted', k, ncalls
  ! The calls see and change their INOUT dummy: equal arguments, other results.
  acc = 0
  k = steps(6, acc)
  print '(A,2I10)', 'inout', k, acc
  ! Output from every call, in order.
  call trace(4)
  print '(A)', ''
  ! A mutual recursion counting its calls in COMMON.
  ev = 0
  l1 = is_even(10)
  l2 = is_even(7)
  print '(A,2L2,I6)', 'even/odd', l1, l2, ev
  ! A readonly recursion over memory that changes between two calls of it.
  do k = 0, 30
    w(k) = k
  end do
  total = wsum(5)
  w(3) = 100
  print '(A,3I6)', 'wsum', total, wsum(5), wsum(2)
  ! A TARGET dummy changed through the host's name of it.
  t = 5
  k = tdown(t)
  print '(A,2I6)', 'target', k, t
  print '(A,3I6)', 'optional', opt(4), opt(4, 10), opt(0, 3)
  print '(A,2I6)', 'absent', optr(0), optr(3, 5)
  print '(A)', 'OK'
contains
  ! Counts its calls in the module: 2*fib(n+1)-1 of them.
  recursive integer function fibc(n) result(r)
    integer, intent(in) :: n
    ncalls = ncalls + 1
    if (n < 2) then
      r = n
    else
      r = fibc(n - 1) + fibc(n - 2)
    end if
  end function fibc

  ! Reads the module's w, which only the main program changes.
  recursive integer function wsum(n) result(r)
    integer, intent(in) :: n
    if (n < 1) then
      r = w(0)
    else
      r = w(n) + wsum(n - 1) + wsum(n - 1) - wsum(n - 1)
    end if
  end function wsum

  recursive integer function fib(n) result(r)
    integer, intent(in) :: n
    if (n < 2) then
      r = n
    else
      r = fib(n - 1) + fib(n - 2)
    end if
  end function fib

  recursive integer function binom(n, k) result(r)
    integer, intent(in) :: n, k
    if (k == 0 .or. k == n) then
      r = 1
    else
      r = binom(n - 1, k - 1) + binom(n - 1, k)
    end if
  end function binom

  recursive real(8) function power(x, n) result(r)
    real(8), intent(in) :: x
    integer, intent(in) :: n
    if (n == 0) then
      r = 1
    else
      r = 0.5d0 * (x * power(x, n - 1) + power(x, n - 1) * x)
    end if
  end function power

  recursive integer function ack(m, n) result(r)
    integer, intent(in) :: m, n
    if (m == 0) then
      r = n + 1
    else if (n == 0) then
      r = ack(m - 1, 1)
    else
      r = ack(m - 1, ack(m, n - 1))
    end if
  end function ack

  ! Each call adds one to acc; steps(n-1, acc) twice gives two values.
  recursive integer function steps(n, acc) result(r)
    integer, intent(in) :: n
    integer, intent(inout) :: acc
    integer :: a, b
    acc = acc + 1
    if (n <= 0) then
      r = acc
    else
      a = steps(n - 1, acc)
      b = steps(n - 1, acc)
      r = 2 * a - b
    end if
  end function steps

  recursive subroutine trace(n)
    integer, intent(in) :: n
    write (*, '(I2)', advance='no') n
    if (n >= 2) then
      call trace(n - 1)
      call trace(n - 2)
    end if
  end subroutine trace

  recursive logical function is_even(n) result(r)
    integer, intent(in) :: n
    ev = ev + 1
    if (n == 0) then
      r = .true.
    else
      r = is_odd(n - 1)
    end if
  end function is_even

  recursive logical function is_odd(n) result(r)
    integer, intent(in) :: n
    ev = ev + 1
    if (n == 0) then
      r = .false.
    else
      r = is_even(n - 1)
    end if
  end function is_odd

  ! n is t itself: each level lowers t, which n shows (0 once the
  ! deepest call has returned).
  recursive integer function tdown(n) result(r)
    integer, target, intent(in) :: n
    integer :: a, k
    if (n <= 0) then
      r = 0
    else
      k = n
      t = t - 1
      a = tdown(n)
      r = 10 * a + k + n
    end if
  end function tdown

  recursive integer function opt(n, m) result(r)
    integer, intent(in) :: n
    integer, intent(in), optional :: m
    if (n <= 0) then
      r = 0
      if (present(m)) r = m
    else if (present(m)) then
      r = m + opt(n - 1, m) + opt(n - 1)
    else
      r = 1 + opt(n - 1) + opt(n - 1)
    end if
  end function opt

  ! m is read only when n > 0: optr(0) may leave it absent.
  recursive integer function optr(n, m) result(r)
    integer, intent(in) :: n
    integer, intent(in), optional :: m
    if (n <= 0) then
      r = 0
    else
      r = m + optr(n - 1, m)
    end if
  end function optr
end program p551
