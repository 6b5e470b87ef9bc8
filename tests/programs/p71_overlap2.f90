! Overlapping array assignments through TRANSPOSE, CSHIFT, WHERE, vector
! subscripts and reversed or strided sections of a two-dimensional array.
program overlap2
  implicit none
  integer, parameter :: n = 5
  integer :: c(n, n), a(n), i, j, m, v(n)
  m = n
  do j = 1, n
    do i = 1, n
      c(i, j) = 10 * i + j
    end do
  end do
  c = transpose(c)
  print '(5i4)', c
  c(1:m, 1:m) = transpose(c(1:m, 1:m))
  print '(5i4)', c
  c(2:m, 1) = c(1, 1:m-1)
  print '(5i4)', c
  a = (/ (i, i = 1, n) /)
  a = cshift(a, 1)
  print '(5i4)', a
  a(1:m) = a(m:1:-1) + a(1:m)
  print '(5i4)', a
  where (a(2:m) > 3) a(1:m-1) = a(2:m)
  print '(5i4)', a
  v = (/ 5, 4, 3, 2, 1 /)
  a(v) = a(1:m) * 2
  print '(5i4)', a
  a(v(1:m)) = a(v(m:1:-1))
  print '(5i4)', a
  c(1:m, 1:m) = c(m:1:-1, 1:m)
  print '(5i4)', c
  c(1, 1:m) = c(1:m, 1)
  print '(5i4)', c
  c(1:m:2, 2) = c(2, 1:m:2)
  print '(5i4)', c
  print '(a)', 'OK'
end program
