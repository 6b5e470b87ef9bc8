! Calls at the default level: deep recursion, many arguments, calls inside
! argument lists, COMPLEX results one after another (the callee takes the
! hidden parameter off the stack), alternate returns, and a value kept
! across calls in a loop.
module m580
  implicit none
contains
  recursive integer function depth(n) result(r)
    integer, intent(in) :: n
    if (n == 0) then
      r = 0
    else
      r = depth(n - 1) + 1
    end if
  end function depth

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

  integer function many(a, b, c, d, e, f, g, h, i, j, x, y)
    integer, intent(in) :: a, b, c, d, e, f, g, h, i, j
    real(8), intent(in) :: x, y
    many = a + 2*b + 3*c + 4*d + 5*e + 6*f + 7*g + 8*h + 9*i + 10*j + int(x * y)
  end function many

  integer function twice(k)
    integer, intent(in) :: k
    twice = 2 * k
  end function twice

  complex(8) function rot(z, k)
    complex(8), intent(in) :: z
    integer, intent(in) :: k
    integer :: i
    rot = z
    do i = 1, k
      rot = rot * (0.0d0, 1.0d0)
    end do
  end function rot

  subroutine pick(k, *, *)
    integer, intent(in) :: k
    if (k == 1) return 1
    if (k == 2) return 2
  end subroutine pick

  subroutine bump(v, n)
    integer, intent(inout) :: v
    integer, intent(in) :: n
    v = v + n
  end subroutine bump
end module m580

program p580_call_frames
  use m580
  implicit none
  integer :: i, s, t, k, hits(3)
  real(8) :: acc, w
  complex(8) :: z, u
  print '(a,i8)', 'depth', depth(60000)
  print '(a,i8)', 'ack', ack(2, 300)
  print '(a,i8)', 'many', many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2.5d0, 4.0d0)
  print '(a,i8)', 'nested', many(twice(1), twice(twice(1)), 3, twice(2), 5, 6, 7, 8, 9, &
                                 twice(many(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.0d0, 0.0d0)), 1.0d0, 3.0d0)
  z = (1.0d0, 2.0d0)
  u = rot(z, 1) + rot(z, 2) * rot(z, 3) - rot(rot(z, 1), 1)
  print '(a,2f10.3)', 'complex', u
  u = (0.0d0, 0.0d0)
  do i = 1, 1000
    u = u + rot(z, mod(i, 4)) * i
  end do
  print '(a,2f10.3)', 'sum', u
  hits = 0
  do i = 1, 9
    k = mod(i, 3)
    call pick(k, *10, *20)
    hits(3) = hits(3) + 1
    cycle
10  hits(1) = hits(1) + 1
    cycle
20  hits(2) = hits(2) + i
  end do
  print '(a,3i4)', 'alternate', hits
  s = 0
  t = 7
  acc = 0.0d0
  w = 0.5d0
  do i = 1, 100000
    call bump(s, 3)
    t = t + twice(i) - 2 * i
    acc = acc + w
  end do
  print '(a,2i10,f12.1)', 'loop', s, t, acc
  print '(a)', 'OK'
end program p580_call_frames
