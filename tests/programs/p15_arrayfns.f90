! More intrinsic families: array reductions with DIM and MASK, SPREAD,
! MERGE, UNPACK (also with a scalar FIELD), RESHAPE with PAD and ORDER, shifts along a dimension,
! bounds inquiries; the remaining mathematical, model and conversion
! functions; TRANSFER of arrays and scalars, MVBITS, RANDOM_NUMBER, SYSTEM_CLOCK and
! DATE_AND_TIME (checked by their properties only), also with optional
! arguments left out.
program arrayfns
  implicit none
  integer :: a(2, 3), b(3), c(6), i, k, cnt, rate, cmax, vals(8), fails
  integer :: bits(2), one
  logical :: msk(2, 3)
  real :: r(4), x
  real(8) :: d
  complex :: z
  character(len=8) :: date
  character(len=10) :: time
  character(len=5) :: zone
  fails = 0
  a = reshape((/ 1, 2, 3, 4, 5, 6 /), (/ 2, 3 /))
  write (*, '(a,3i4)') 'maxval dim 1', maxval(a, dim=1)
  write (*, '(a,2i4)') 'minval dim 2', minval(a, dim=2)
  write (*, '(a,3i6)') 'product dim 1', product(a, dim=1)
  msk = a > 2
  write (*, '(a,2i4)') 'sum mask', sum(a, mask=msk), maxval(a, mask=a < 4)
  write (*, '(a,3l2,2i3)') 'any/all/count dim', any(msk, dim=1), count(msk, dim=2)
  write (*, '(a,3i3)') 'maxloc', maxloc(a), maxloc(a(1, :))
  if (sum(a, mask=msk) /= 18) fails = fails + 1
  write (*, '(a,6i3)') 'spread', spread((/ 7, 8 /), 2, 3)
  write (*, '(a,6i3)') 'merge', merge(a, -a, msk)
  b = (/ 10, 20, 30 /)
  write (*, '(a,6i3)') 'unpack', unpack(b, a > 3, -a)
  write (*, '(a,6i3)') 'unpack scalar', unpack(b, a > 3, 0)
  if (any(unpack(b, a > 3, 0) /= reshape((/ 0, 0, 0, 10, 20, 30 /), (/ 2, 3 /)))) fails = fails + 1
  c = reshape(reshape((/ 1, 2, 3, 4 /), (/ 2, 3 /), pad=(/ 0 /), order=(/ 2, 1 /)), (/ 6 /))
  write (*, '(a,6i3)') 'reshape order', c
  if (any(c /= (/ 1, 4, 2, 0, 3, 0 /))) fails = fails + 1
  write (*, '(a,6i3)') 'cshift dim 2', cshift(a, 1, dim=2)
  write (*, '(a,6i3)') 'eoshift boundary', eoshift(a, -1, boundary=9, dim=2)
  write (*, '(a,4i3)') 'bounds', lbound(a), ubound(a(:, 2:3))
  write (*, '(a,2i3)') 'size dim', size(a, 1), size(a, dim=2)
  write (*, '(4f10.6)') asin(0.5), acos(0.5), atan(1.0), sinh(1.0)
  write (*, '(2f10.6)') cosh(1.0), tanh(0.5)
  d = 0.3d0
  write (*, '(3es22.14)') asin(d), cosh(d), atan2(d, -1.0d0)
  z = sqrt((-4.0, 0.0))
  write (*, '(a,2f8.4)') 'complex sqrt', z
  z = exp((0.0, 1.0)) * conjg((1.0, 1.0))
  write (*, '(a,2f8.4)') 'exp*conjg', z
  write (*, '(a,2f8.4)') 'cmplx', cmplx(1, 2)
  write (*, '(a,f14.8)') 'dprod', dprod(1.1, 2.0)
  x = 1.0
  write (*, '(4e14.6)') nearest(x, 1.0) - x, spacing(x), rrspacing(x), scale(x, 3)
  write (*, '(f8.3,4i7)') set_exponent(6.0, 1), radix(x), minexponent(x), maxexponent(x), bit_size(i)
  write (*, '(a,3i3)') 'kinds', kind(x), kind(d), kind(.true.)
  bits = transfer((/ 1.0, 2.0 /), bits)
  write (*, '(a,2z9)') 'transfer', bits
  if (bits(1) /= 1065353216) fails = fails + 1
  one = transfer(1.0, one)
  x = transfer(one + 8388608, x)
  write (*, '(a,z9,f6.2)') 'scalar transfer', one, x
  if (one /= 1065353216 .or. x /= 2.0) fails = fails + 1
  k = 0
  call mvbits(13, 0, 3, k, 4)
  write (*, '(a,i5)') 'mvbits', k
  if (k /= 80) fails = fails + 1
  call random_number(r)
  write (*, '(a,l2)') 'random in [0,1)', all(r >= 0.0 .and. r < 1.0)
  call system_clock(cnt, rate, cmax)
  write (*, '(a,l2)') 'system_clock', cnt >= 0 .and. rate > 0 .and. cmax > 0
  call date_and_time(date, time, zone, vals)
  write (*, '(a,l2)') 'date_and_time', vals(1) > 1990 .and. vals(2) >= 1 .and. vals(2) <= 12 &
       .and. len_trim(date) == 8 .and. time(7:7) == '.' .and. len_trim(zone) == 5
  vals = 0
  call date_and_time(values=vals)
  call random_seed(size=k)
  call system_clock(count_rate=rate)
  write (*, '(a,l2)') 'absent arguments', vals(1) > 1990 .and. k > 0 .and. rate > 0
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program arrayfns
