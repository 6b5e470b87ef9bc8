! Elemental MVBITS on arrays whose FROM (or TOPOS) reads elements of TO
! that other elements' moves store: every value is read before any
! element of TO changes, through a vector subscript, a reversed or a
! shifted section; FROM and TO the same elements stay in place.
program p647
  implicit none
  integer :: a(2), b(5), c(5), d(4), e(4), p(3), i, bad
  integer, parameter :: iv(2) = (/ 2, 1 /)
  integer :: jv(5)
  bad = 0

  a = (/ 0, 1 /)
  call mvbits(a(iv), 0, 1, a, 0)
  print '(2I4)', a
  if (any(a /= (/ 1, 0 /))) bad = bad + 1

  b = (/ 1, 2, 3, 4, 5 /)
  call mvbits(b(5:1:-1), 0, 3, b, 0)
  print '(5I4)', b
  if (any(b /= (/ 5, 4, 3, 2, 1 /))) bad = bad + 1

  c = (/ 1, 2, 3, 4, 5 /)
  call mvbits(c(1:4), 0, 3, c(2:5), 0)
  print '(5I4)', c
  if (any(c /= (/ 1, 1, 2, 3, 4 /))) bad = bad + 1

  jv = (/ 3, 3, 1, 5, 2 /)
  c = (/ 8, 16, 24, 32, 40 /)
  call mvbits(c(jv), 3, 3, c, 0)
  print '(5I4)', c
  if (any(c /= (/ 11, 19, 25, 37, 42 /))) bad = bad + 1

  d = (/ 5, 6, 7, 8 /)
  call mvbits(d, 0, 4, d, 4)
  print '(4I4)', d
  if (any(d /= (/ 85, 102, 119, 136 /))) bad = bad + 1

  e = (/ 1, 2, 0, 3 /)
  call mvbits(7, 0, 1, e, e(4:1:-1))
  print '(4I4)', e
  if (any(e /= (/ 9, 3, 4, 3 /))) bad = bad + 1

  p = (/ 1, 2, 4 /)
  call mvbits(p(3:1:-1) + 0, 0, 3, p, 3)
  print '(3I4)', p
  if (any(p /= (/ 33, 18, 12 /))) bad = bad + 1

  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I3)', 'FAIL', bad
  end if
end program p647
