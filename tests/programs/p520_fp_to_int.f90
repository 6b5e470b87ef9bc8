! Conversions of REAL*8 and REAL*4 values to INTEGER*4, *2 and *1: in
! range, at the edges of the 32-bit range, out of it, infinities and NaNs
! (the most negative integer of the width, narrower ones its low bits),
! negative zero; in scalar code whose result goes back to a REAL (the step
! of a random number generator), in loops long enough to be vectorized
! with the odd values in the vector part and in the remainder, under MAX of
! magnitudes, and NINT, FLOOR and CEILING at the edges of their range.
module p520_data
  implicit none
  real(8) :: acc = 0.0d0
  integer :: ncall = 0
end module p520_data

program p520_fp_to_int
  use p520_data
  implicit none
  integer, parameter :: n = 37
  real(8) :: x(n), y(n), zero8, big, d(12), a, t, r23, t23, xs
  real(4) :: s(n), zero4, f(8)
  integer :: k(n), ks(n), i, l
  integer(1) :: k1(12)
  integer(2) :: k2(12)
  character(8) :: text = '0.0'
  ! Zero read at run time, so that no compiler folds what follows.
  read (text, *) zero8
  zero4 = real(zero8, 4)
  big = 2147483648.0d0
  d = (/ 1.5d0, -1.5d0, 2147483647.9d0, -2147483648.9d0, big, -big - 1.0d0, &
         1.0d10, -1.0d10, 1.0d0 / zero8, -1.0d0 / zero8, zero8 / zero8, 70000.75d0 /)
  f = (/ 2.5, -2.5, 2147483520.0, -2147483648.0, 2147483648.0, 1.0 / zero4, &
         zero4 / zero4, -3.0e9 /)
  do i = 1, 12
    k2(i) = int(d(i), 2)
    k1(i) = int(d(i), 1)
    print '(a, i3, i12, i7, i5)', 'real(8)', i, int(d(i)), k2(i), k1(i)
  end do
  do i = 1, 8
    print '(a, i3, i12, i7)', 'real(4)', i, int(f(i)), int(f(i), 2)
  end do
  ! Back to a REAL: the integer part in range, the most negative integer
  ! outside; negative zero and -0.5 give +0.
  do i = 1, 12
    t = int(d(i))
    print '(a, i3, f20.1)', 'round trip', i, t
  end do
  t = int(-0.5d0 * (1.0d0 + zero8))
  print '(a, f5.1, f5.1)', 'sign of int(-0.5)', t, sign(1.0d0, t)
  t = int(-zero8)
  print '(a, f5.1, f5.1)', 'sign of int(-0.0)', t, sign(1.0d0, t)
  ! The generator's step: x = mod(a*x, 2**46) by 23-bit halves.
  r23 = 0.5d0**23
  t23 = 2.0d0**23
  a = 1220703125.0d0
  xs = 314159265.0d0
  do i = 1, n
    call step(xs, a, r23, t23)
    y(i) = xs
  end do
  print '(a, 2f20.1)', 'generator', y(1), y(n)
  ! Loops of conversions with the odd values spread over the vector part
  ! and the remainder.
  do i = 1, n
    x(i) = (i - 18) * 123456789.25d0
    s(i) = real(x(i), 4)
  end do
  x(3) = zero8 / zero8
  x(20) = -1.0d0 / zero8
  x(n) = zero8 / zero8
  s(5) = zero4 / zero4
  s(n - 1) = 1.0 / zero4
  do i = 1, n
    k(i) = int(x(i))
    y(i) = int(x(i))
    ks(i) = int(s(i))
  end do
  do i = 1, n, 6
    print '(a, i3, i12, f20.1, i12)', 'loop', i, k(i), y(i), ks(i)
  end do
  print '(a, i3, i12, f20.1, i12)', 'loop', n, k(n), y(n), ks(n)
  print '(a, i3, i12, f20.1, i12)', 'loop', 20, k(20), y(20), ks(n - 1)
  print '(a, i14, i14)', 'loop sums', sum(k / 1024), sum(ks / 1024)
  ! An index from MAX of two magnitudes.
  do i = 1, 4
    a = (i - 2) * 1.75d0
    t = (2 - i) * 2.5d0
    l = int(max(abs(a), abs(t)))
    print '(a, i3, i4)', 'max index', i, l
  end do
  print '(a, i12)', 'max out of range', int(max(abs(-1.0d10 + zero8), abs(2.0d0)))
  ! NINT, FLOOR and CEILING inside the 32-bit range.
  print '(a, 3i12)', 'nint', nint(2147483647.4d0 + zero8), nint(-2147483648.4d0 + zero8), nint(-2.5d0 + zero8)
  print '(a, 3i12)', 'floor', floor(-2147483647.5d0 + zero8), floor(-0.5d0 + zero8), floor(2147483647.5d0 + zero8)
  print '(a, 3i12)', 'ceiling', ceiling(2147483646.5d0 + zero8), ceiling(-0.5d0 + zero8), ceiling(-2147483648.5d0 + zero8)
  print '(a, 2i12)', 'nint real(4)', nint(2.5 + zero4), nint(-3.5 + zero4)
  ! LOG in a loop over module variables, as EP's inner loop does.
  do i = 1, n
    if (mod(i, 3) /= 0) then
      acc = acc + log(real(i, 8))
      ncall = ncall + 1
    end if
  end do
  print '(a, f18.10, i4)', 'log sum', acc, ncall
  print '(a)', 'OK'
contains
  subroutine step(x, a, r23, t23)
    real(8), intent(inout) :: x
    real(8), intent(in) :: a, r23, t23
    real(8) :: t1, t2, t3, t4, a1, a2, x1, x2, z, t46, r46
    t46 = t23 * t23
    r46 = r23 * r23
    t1 = r23 * a
    a1 = int(t1)
    a2 = a - t23 * a1
    t1 = r23 * x
    x1 = int(t1)
    x2 = x - t23 * x1
    t1 = a1 * x2 + a2 * x1
    t2 = int(r23 * t1)
    z = t1 - t23 * t2
    t3 = t23 * z + a2 * x2
    t4 = int(r46 * t3)
    x = t3 - t46 * t4
  end subroutine step
end program p520_fp_to_int
