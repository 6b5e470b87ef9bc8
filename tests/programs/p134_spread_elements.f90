! SPREAD, CSHIFT and EOSHIFT done at run time with an array element as an
! argument (SPREAD(B(1, 2), K, 2), a shift count B(1, 2)), and a section of
! the same array (B(1, :)) in a later statement: the element's descriptor
! is not kept as the array's own, whose sections read their multipliers
! from it (the Z-code stopped with "non-zero id required").
program p134_spread_elements
  integer :: b(2,3), k, n, x(2), y(2,3), i, bad
  b = reshape((/ (i, i = 1, 6) /), (/ 2, 3 /))
  k = 1
  n = 2
  x = spread(b(1,2), k, 2)
  print *, x
  print '(6i3)', spread(b(2,3), k, 2)
  y = spread(b(1,:), k, n)
  print *, y, sum(spread(b(1,:), k, n))
  k = 2
  print *, spread(b(1,:), k, n)
  print *, cshift(b(1,:), b(1,2)), eoshift(b(2,:), b(1,1))
  bad = 0
  if (any(x /= 3) .or. any(y(2, :) /= (/ 1, 3, 5 /)) .or. sum(spread(b(2,:), k, n)) /= 24) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program
