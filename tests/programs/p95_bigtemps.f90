! The compiler's array temporaries of large constant size (the Scalarizer's
! and those of function results) under the usual 8 MB stack: a reversed
! section assigned over its array, a WHERE with a large mask, an array
! expression as an actual argument, an array-valued function and a derived
! type copied whole, temporaries in a loop of calls and in a recursive
! function.  Each temporary is freed when its procedure returns, so the
! loop's memory stays flat.
module p95m
  implicit none
  integer, parameter :: n = 10000000, m = 131072, k = 100000
  type big
    real(8) :: v(20000)
  end type
contains
  real(8) function total(x)
    real(8) :: x(n)
    total = x(1) + x(n) + x(n / 2)
  end function
  function plus1(x) result(r)
    real(8) :: x(m)
    real(8) :: r(m)
    r = x + 1
  end function
  subroutine turn(x)
    real(8) :: x(m)
    x = (x(m:1:-1) + x) * 0.5d0
  end subroutine
  subroutine copy_big(t, u)
    type(big) :: t, u
    u = t
    u%v = u%v(20000:1:-1)
  end subroutine
  recursive real(8) function deep(x, d) result(v)
    real(8) :: x(k)
    integer :: d
    if (d == 0) then
      v = x(1) + x(k)
    else
      v = deep(x(k:1:-1) + 1, d - 1)
    end if
  end function
end module

program p95_bigtemps
  use p95m
  implicit none
  real(8) :: a(n), b(n), c(m), e(k)
  type(big) :: t, u
  integer :: i
  logical :: ok
  ok = .true.
  do i = 1, n
    a(i) = i
    b(i) = mod(i, 7)
  end do
  a = a(n:1:-1) + b
  print *, 'reversed', a(1), a(n)
  ok = ok .and. a(1) == 10000001.0d0 .and. a(n) == 4.0d0
  where (a(n:1:-1) > 5000000.0d0) b = -b
  print *, 'where', b(1), b(n), count(b < 0)
  ok = ok .and. b(1) == 1.0d0 .and. b(n) == -3.0d0
  print *, 'actual', total(a + 1)
  ok = ok .and. total(a + 1) == 10000002.0d0 + 5.0d0 + a(n / 2) + 1
  do i = 1, m
    c(i) = i
  end do
  do i = 1, 1000
    call turn(c)
    c = plus1(c) - 1
  end do
  print *, 'loop', c(1), c(m)
  do i = 1, 20000
    t%v(i) = i
  end do
  call copy_big(t, u)
  print *, 'derived', u%v(1), u%v(20000)
  ok = ok .and. u%v(1) == 20000.0d0 .and. u%v(20000) == 1.0d0
  do i = 1, k
    e(i) = i
  end do
  print *, 'recursive', deep(e, 100)
  ok = ok .and. deep(e, 100) == 100001.0d0 + 200.0d0
  if (ok) print '(a)', 'OK'
end program
