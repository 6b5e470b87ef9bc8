! Procedures with ENTRY points under the profiler: a recursive function
! whose entries meet at a label, and a subroutine whose first entry falls
! through the others, entered first at an ENTRY.  The profiled build, its
! run and the build that reads the profile give the same results.
recursive function fac(i) result (res)
  integer :: i, j, k, res
  k = 1
  goto 100
entry bifac(i, j) result (res)
  k = j
100 continue
  if (i < k) then
    res = 1
  else
    res = i * bifac(i - k, k)
  end if
end function

subroutine acc(x)
  integer :: x, total, calls
  save :: total, calls
  data total /0/, calls /0/
  total = total + x
entry acc2(x)
  total = total + 10 * x
  calls = calls + 1
  return
entry getacc(x)
  x = total * 100 + calls
end subroutine

program entries
  interface
    recursive function fac(n) result (res)
      integer :: res
      integer :: n
    end function fac
    recursive function bifac(m, n) result (res)
      integer :: m, n, res
    end function bifac
  end interface
  integer :: r(6), t, i
  call acc2(1)
  r(1) = fac(5)
  r(2) = bifac(5, 2)
  r(3) = fac(6)
  r(4) = bifac(6, 2)
  r(5) = fac(0)
  r(6) = bifac(1, 2)
  do i = 1, 3
    call acc(i)
  end do
  call getacc(t)
  print *, r
  print *, t
  if (all(r == (/120, 15, 720, 48, 1, 1/)) .and. t == 7604) print '(a)', 'OK'
end program
