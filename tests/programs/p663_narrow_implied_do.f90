! Implied-DO loops of array constructors whose index is INTEGER*1 or
! INTEGER*2: constant and run-time bounds, a negative step, a range
! whose trip count does not fit the index's own kind, nesting, and
! sections subscripted by such variables.
program p663
  implicit none
  integer*1 :: i, j, lo1, hi1, st1
  integer*2 :: k, lo2, hi2
  integer :: a(5), b(6), bad, n
  integer, allocatable :: c(:)
  integer*2 :: d(4)
  bad = 0
  a = (/ (i, i = 1, 5_1) /)
  write (*, '(a, 5i4)') 'int1 constant', a
  if (any(a /= (/ 1, 2, 3, 4, 5 /))) bad = bad + 1
  a = (/ (2 * k, k = 1_2, 5_2) /)
  write (*, '(a, 5i4)') 'int2 constant', a
  if (any(a /= (/ 2, 4, 6, 8, 10 /))) bad = bad + 1
  a = (/ (i, i = -1_1, -5_1, -1_1) /)
  write (*, '(a, 5i4)') 'int1 negative constants', a
  if (any(a /= (/ -1, -2, -3, -4, -5 /))) bad = bad + 1
  lo1 = 6
  hi1 = -3
  st1 = -2
  a = (/ (i, i = lo1, hi1, st1) /)
  write (*, '(a, 5i4)') 'int1 run-time, step -2', a
  if (any(a /= (/ 6, 4, 2, 0, -2 /))) bad = bad + 1
  lo2 = 3
  hi2 = 5
  b = (/ ((10 * k + j, j = 1_1, 2_1), k = lo2, hi2) /)
  write (*, '(a, 6i4)') 'nested', b
  if (any(b /= (/ 31, 32, 41, 42, 51, 52 /))) bad = bad + 1
  ! 121 values
  lo1 = -60
  hi1 = 60
  allocate (c(121))
  c = (/ (i, i = lo1, hi1) /)
  n = count(c == (/ (n, n = -60, 60) /))
  write (*, '(a, i5, 2i6)') 'wide range', n, c(1), c(121)
  if (n /= 121) bad = bad + 1
  ! zero trips
  hi1 = lo1 - 1_1
  write (*, '(a, i4)') 'empty', size((/ (i, i = 1_1, hi1) /))
  if (size((/ (i, i = 1_1, hi1) /)) /= 0) bad = bad + 1
  ! a section with INTEGER*1 bounds and an INTEGER*2 constructor
  lo1 = 2
  hi1 = 5
  d = (/ (k, k = 4_2, 1_2, -1_2) /)
  a = 0
  a(lo1:hi1) = d
  write (*, '(a, 5i4)') 'section', a
  if (any(a /= (/ 0, 4, 3, 2, 1 /))) bad = bad + 1
  write (*, '(a, 4i4)') 'output list', (i * 3_1, i = 1_1, 4_1)
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
end program p663
