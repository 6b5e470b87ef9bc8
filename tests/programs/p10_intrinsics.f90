! The intrinsic families: numeric, mathematical, bit, inquiry and model
! functions, with REAL(8) results printed to at most 15 digits.
program intrinsics
  implicit none
  integer :: i, j, fails
  real :: x
  real(8) :: d
  fails = 0
  i = -7
  j = 3
  write (*, '(6i5)') mod(i, j), modulo(i, j), i ** 2, 2 ** (-1), (-2) ** 3, 3 ** j
  write (*, '(4i6)') ishft(1, 4), ishftc(7, -1, 4), ibits(255, 2, 3), index('abcabc', 'bc', back=.true.)
  write (*, '(4i6)') iand(12, 10), ior(12, 10), ieor(12, 10), not(0)
  write (*, '(2l2,i6)') btest(5, 0), btest(5, 1), ibset(ibclr(15, 0), 8)
  write (*, '(4f12.6)') sqrt(2.0), exp(2.0), log(2.0), atan2(1.0, -1.0)
  write (*, '(4f12.6)') sin(0.5), cos(0.5), tan(0.5), log10(50.0)
  d = 2.0d0
  write (*, '(3f20.14)') sqrt(d), exp(d), log(d)
  write (*, '(4f10.4)') abs(-2.5), sign(3.0, -1.0), dim(5.0, 2.0), max(1.0, 4.0, 2.5)
  write (*, '(4i6)') abs(-4), max(3, 9, 1), min(3, 9, 1), sign(4, -2)
  write (*, '(4f10.3)') aint(2.7), anint(-2.5), real(floor(-2.5)), real(ceiling(2.1))
  x = 0.75
  write (*, '(i4,f10.6,i4)') exponent(x), fraction(x), digits(x)
  write (*, '(2i4)') selected_int_kind(5), selected_real_kind(10)
  write (*, '(e14.6)') epsilon(x)
  write (*, '(e14.6)') tiny(x)
  write (*, '(i12)') huge(i)
  write (*, '(2i6)') range(x), precision(x)
  if (modulo(i, j) /= 2 .or. ishftc(7, -1, 4) /= 11) fails = fails + 1
  if (selected_int_kind(5) /= 4 .or. selected_real_kind(10) /= 8) fails = fails + 1
  if (abs(sqrt(2.0) - 1.4142135) > 1.0e-6) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program intrinsics
