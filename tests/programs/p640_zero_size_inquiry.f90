! SIZE of array expressions with a zero extent: the product of the
! extents is zero whenever one of them is, known or not until run time.
program p640
  implicit none
  real :: v(1), w(3)
  integer :: b(3, 4), n, k, bad
  integer :: got(8), want(8)
  v = 1
  w = 2
  b = 3
  n = 2
  k = 0
  got(1) = size(spread(v(2:1), dim=1, ncopies=1))
  got(2) = size(spread(w(2:1), dim=2, ncopies=n))
  got(3) = size(spread(w(1:n), dim=1, ncopies=k))
  got(4) = size(b(1:0, :) * 2)
  got(5) = size(b(:, n+1:n) + 1)
  got(6) = size(spread(w, dim=2, ncopies=n))
  got(7) = size(spread(w(3:1), dim=1, ncopies=n), 2)
  got(8) = size(b(2:1, :) + 1, 2)
  want = (/ 0, 0, 0, 0, 0, 6, 0, 4 /)
  print '(8I3)', got
  bad = count(got /= want)
  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I2)', 'FAIL', bad
  end if
end program p640
