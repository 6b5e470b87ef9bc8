! Loop nests whose outer DO reads its trip count from storage that the
! nest writes: the count is taken once, before the first trip, so the
! nest may not be reordered so that it is read again later.
program outer_bound_written
  implicit none
  integer :: a(10), b(10), c(8, 8), m(3), j, i, n
  a = (/ (mod(j * 37, 101) - 50, j = 1, 10) /)
  b = (/ (j * j - 20, j = 1, 10) /)
  ! b(8) is 44 on entry (two trips), 132 once the body has run.
  do j = 1, 1 + b(8) / 29
    b = mod(b * (-2) + a, 1000)
  end do
  print '(10i6)', b
  ! The same with an explicit inner loop and a scalar count that the
  ! body changes.
  n = 3
  c = 1
  do j = 1, n
    do i = 1, 8
      c(i, j) = c(i, j) + i + j
      n = n + c(i, j)
    end do
  end do
  print '(8i4)', c(:, 1:4)
  print '(i8)', n
  ! The lower bound and the step, as elements of an array the inner loop
  ! writes.
  m = (/ 2, 7, 1 /)
  c = 0
  do j = m(1), m(2), m(3)
    do i = 1, 3
      c(i, j) = j * 10 + i
      m(i) = m(i) + 5
    end do
  end do
  print '(8i4)', c(1:3, :)
  print '(3i4)', m
  ! A count that the nest does not change: the loops may still be put in
  ! any order, with the same result.
  m(1) = 3
  do j = 1, m(1)
    b = mod(b * 3 + a, 1000)
  end do
  print '(10i6)', b
  print '(a)', 'OK'
end program
