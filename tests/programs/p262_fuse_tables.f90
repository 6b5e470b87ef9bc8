! Adjacent nests whose elements live in scalars or whose divisions use a
! reciprocal taken before the loops are fused, and the fused nest keeps
! each nest's replacements: results must match the loops run apart.
program fuse_tables
  implicit none
  integer, parameter :: n = 7
  integer :: i, j
  real :: a(n, n), b(n, n), x(n), w(n), s
  real :: p(n), q(n), r(n), d, e
  do j = 1, n
    x(j) = j
    w(j) = 0.5 * j
    do i = 1, n
      a(i, j) = i + 10 * j
      b(i, j) = i - j
    end do
  end do
  ! Each nest keeps its own column value in a scalar over the inner loop.
  do j = 1, n
    do i = 1, n
      a(i, j) = a(i, j) + x(j)
    end do
  end do
  do j = 1, n
    do i = 1, n
      b(i, j) = b(i, j) * w(j) + a(i, j)
    end do
  end do
  s = 0
  do j = 1, n
    do i = 1, n
      s = s + a(i, j) + 2 * b(i, j)
    end do
  end do
  print '(a, f12.2)', 'columns', s
  ! Both loops divide by a value that does not change in them.
  d = 4
  e = 0.5
  do i = 1, n
    p(i) = i
  end do
  do i = 1, n
    q(i) = p(i) / d
  end do
  do i = 1, n
    r(i) = q(i) / e + p(i) / d
  end do
  print '(a, 7f8.3)', 'divides', r
  ! The first loop writes the element that the second keeps in a scalar,
  ! at the first trip, before the second reads it.
  do i = 1, n
    x(i) = i + 100
  end do
  do i = 1, n
    p(i) = x(1) + i
  end do
  print '(a, 7f8.2)', 'kept', p
  ! The first loop writes the divisor of the second at the first trip.
  do i = 1, n
    w(i) = i + 1
  end do
  do i = 1, n
    q(i) = p(i) / w(1)
  end do
  print '(a, 7f8.3)', 'divisor', q
  print '(a)', 'OK'
end program
