! The size of TRANSFER's result with an array MOLD and no SIZE: all the
! source's bytes, for a structure source (scalar or array, whose type has
! no kind) and for a source of more than one dimension (every extent, not
! the first alone), also where the result is an operand or assigned whole.
program p791_transfer_result_sizes
  implicit none
  type pair
    integer :: a, b
  end type
  type(pair) :: q, qs(2)
  integer :: v(2), w(4), m(2,2), bad, m3(2,3), w6(6), i
  real :: r(2)
  q = pair(3, 4)
  qs = (/ pair(5, 6), pair(7, 8) /)
  v = transfer(q, v)
  w = transfer(qs, w)
  m = reshape((/ 1, 2, 3, 4 /), (/ 2, 2 /))
  print *, v, w
  print *, size(transfer(m, v)), size(transfer(q, r)), size(transfer(qs, 1_2, 3)), size(transfer(m, (/ 1_2 /)))
  bad = 0
  if (any(v /= (/ 3, 4 /)) .or. any(w /= (/ 5, 6, 7, 8 /))) bad = bad + 1
  if (size(transfer(m, v)) /= 4 .or. size(transfer(m, (/ 1_2 /))) /= 8) bad = bad + 1
  m3 = reshape((/ (i, i = 1, 6) /), (/ 2, 3 /))
  if (any(transfer(m3, w6) /= (/ (i, i = 1, 6) /))) bad = bad + 1
  w6 = transfer(m3, w6)
  print *, w6
  if (any(w6 /= (/ (i, i = 1, 6) /))) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program
