! WHERE assignments whose right side is done by a run-time routine
! (MATMUL, a reduction or SPREAD along a run-time dimension, TRANSFER,
! CSHIFT): only the elements the mask selects are assigned, in WHERE and
! ELSEWHERE parts alike, also when the left side is an argument.
program p645
  implicit none
  integer :: m(3), b(3, 2), v(2), c(3), d(3, 2), e(2, 2), i, k, bad
  integer :: s(3), q(3, 2)
  real :: r(2), r2(2), x(3)
  logical :: lm(3, 2)
  bad = 0
  m = (/ 1, -1, 1 /)
  b = reshape((/ (i, i = 1, 6) /), (/ 3, 2 /))
  v = (/ 1, 10 /)
  e = reshape((/ 1, 0, 0, 1 /), (/ 2, 2 /))
  k = 2

  c = 0
  where (m > 0) c = matmul(b, v)
  write (*, '(3I4)') c
  if (any(c /= (/ 41, 0, 63 /))) bad = bad + 1

  d = -1
  lm = b /= 3
  where (lm)
    d = matmul(b, e)
  elsewhere
    d = 2 * matmul(b, e)
  end where
  write (*, '(6I4)') d
  if (any(d /= reshape((/ 1, 2, 6, 4, 5, 6 /), (/ 3, 2 /)))) bad = bad + 1

  c = (/ 1, 2, 3 /)
  where (m < 0) c = matmul(b, (/ c(1), c(3) /))
  write (*, '(3I4)') c
  if (any(c /= (/ 1, 17, 3 /))) bad = bad + 1

  s = 0
  where (m > 0) s = sum(b, dim=k)
  write (*, '(3I4)') s
  if (any(s /= (/ 5, 0, 9 /))) bad = bad + 1

  q = 0
  where (b > 2) q = spread((/ 7, 8 /), dim=3 - k, ncopies=3)
  write (*, '(6I4)') q
  if (any(q /= reshape((/ 0, 0, 7, 8, 8, 8 /), (/ 3, 2 /)))) bad = bad + 1

  r = (/ 1.5, 2.5 /)
  r2 = -1.0
  where ((/ .false., .true. /)) r2 = transfer(r, r2)
  write (*, '(2F5.1)') r2
  if (any(r2 /= (/ -1.0, 2.5 /))) bad = bad + 1

  x = (/ 1.0, 2.0, 3.0 /)
  where (m > 0) x = cshift(x, k - 1)
  write (*, '(3F5.1)') x
  if (any(x /= (/ 2.0, 2.0, 1.0 /))) bad = bad + 1

  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I3)', 'FAIL', bad
  end if
end program p645
