! Internal procedures called in loops of their host: host variables read
! and written, a COMMON member, a whole host array and an element passed
! to array formals, a function result, a SAVE counter with DATA, a RETURN
! in the middle, a sibling called from an internal procedure, and a host
! dummy argument.
subroutine work(m, total)
  integer m
  real total
  integer :: i, j, hits
  real :: v(8), w(3,4), acc
  integer :: kc
  common /cnt/ kc
  hits = 0
  acc = 0
  do i = 1, 8
    v(i) = i
  end do
  do j = 1, 4
    do i = 1, 3
      w(i, j) = i + 10 * j
    end do
  end do
  do i = 1, m
    call bump(i)
    acc = acc + scale(v(i), 2.0)
    call fill(v, 8, i)
    if (clip(i) > 3) hits = hits + 1
  end do
  call rowsum(w(1,2), 3)
  total = acc + sum(v) + hits + kc
  print *, 'work', acc, hits, kc, v
  print *, 'w', w(:, 2)
  print *, 'calls', ncalls()
contains
  subroutine bump(k)
    integer k
    integer, save :: seen = 0
    seen = seen + 1
    kc = kc + k
    hits = hits + seen - k
  end subroutine
  real function scale(x, f)
    real x, f
    real t
    t = x * f
    if (t > 10) then
      scale = 10
      return
    end if
    scale = t + m
  end function
  subroutine fill(a, n, k)
    integer n, k
    real a(n)
    a(k) = a(k) + twice(k)
  end subroutine
  real function twice(k)
    integer k
    twice = 2 * k + acc * 0
  end function
  integer function clip(k)
    integer k
    clip = min(k, 5)
  end function
  subroutine rowsum(r, n)
    integer n
    real r(n)
    integer q
    do q = 1, n
      r(q) = r(q) * 2
    end do
  end subroutine
  integer function ncalls()
    ncalls = m + hits
  end function
end subroutine

program p288
  integer kc, fails
  common /cnt/ kc
  real total
  fails = 0
  kc = 0
  call work(6, total)
  print *, 'total', total
  if (total /= 172 .or. kc /= 21) fails = fails + 1
  call work(3, total)
  print *, 'total', total
  if (total /= 114 .or. kc /= 27) fails = fails + 1
  if (fails == 0) print '(a)', 'OK'
end program
