! Arrays: sections, whole-array expressions, constructors, WHERE, and
! the array intrinsics.
program arrays
  implicit none
  integer, parameter :: n = 6
  integer :: a(n), b(n), i, fails
  real :: m(3, 4), v(4), w(3), x(2, 2), y(2, 2), z(2, 2)
  fails = 0
  a = (/ (i, i = 1, n) /)
  b = a * 2 + 1
  write (*, '(a,6i4)') 'whole', b
  a(2:n) = a(1:n-1)
  write (*, '(a,6i4)') 'shift right', a
  a = (/ (i, i = 1, n) /)
  a(1:n-1) = a(2:n)
  write (*, '(a,6i4)') 'shift left', a
  a = (/ (i, i = 1, n) /)
  a = a(n:1:-1)
  write (*, '(a,6i4)') 'reverse', a
  if (a(1) /= 6 .or. a(6) /= 1) fails = fails + 1
  b = 0
  b(1:n:2) = a(2:n:2)
  write (*, '(a,6i4)') 'strided', b
  write (*, '(a,3i6)') 'sum/prod/max', sum(a), product(a(1:4)), maxval(a)
  if (sum(a) /= 21 .or. product(a(1:4)) /= 360) fails = fails + 1
  write (*, '(a,2i4)') 'maxloc/minloc', maxloc(a), minloc(a)
  write (*, '(a,i4,2l2)') 'count/any/all', count(a > 3), any(a > 5), all(a > 0)
  where (a > 3)
    b = 1
  elsewhere
    b = -1
  end where
  write (*, '(a,6i4)') 'where', b
  if (sum(b) /= 0) fails = fails + 1
  do i = 1, 4
    m(:, i) = real(i)
  end do
  m(2, :) = m(2, :) * 10.0
  v = sum(m, dim=1)
  w = sum(m, dim=2)
  write (*, '(a,4f7.1)') 'sum dim 1', v
  write (*, '(a,3f7.1)') 'sum dim 2', w
  if (abs(w(2) - 100.0) > 1.0e-4) fails = fails + 1
  write (*, '(a,2i4)') 'shape', shape(m)
  write (*, '(a,i4)') 'size', size(m)
  x = reshape((/ 1.0, 2.0, 3.0, 4.0 /), (/ 2, 2 /))
  y = transpose(x)
  z = matmul(x, y)
  write (*, '(a,4f7.1)') 'matmul', z
  if (abs(z(1, 1) - 10.0) > 1.0e-4) fails = fails + 1
  write (*, '(a,f7.1)') 'dot', dot_product(v, v)
  write (*, '(a,6i4)') 'cshift', cshift(a, 2)
  write (*, '(a,6i4)') 'eoshift', eoshift(a, -1)
  write (*, '(a,3i4)') 'pack', pack(a, a > 3)
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program arrays
