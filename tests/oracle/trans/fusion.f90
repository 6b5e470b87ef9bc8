! Adjacent loops that fusion merges or keeps apart; each prints a
! checksum and the DO variables' exit values.

program fusion_oracle
  implicit none
  real a(16), b(16), c(16), d(16), x(8,8), y(8,8), t
  integer i, j
  do i = 1, 16
    b(i) = i
  end do
  ! the same index: one loop
  do i = 1, 16
    a(i) = b(i) * 2
  end do
  do i = 1, 16
    c(i) = a(i) + 1
  end do
  do i = 1, 16
    d(i) = c(i) - a(i)
  end do
  print *, 'chain', sum(c), sum(d), i
  ! the next element: kept apart
  do i = 1, 15
    a(i) = b(i) + 3
  end do
  do i = 1, 15
    c(i) = a(i + 1) * 2
  end do
  print *, 'next', sum(c), i
  ! a scalar's final value: kept apart
  do i = 1, 16
    t = b(i)
    a(i) = t
  end do
  do i = 1, 16
    c(i) = a(i) + t
  end do
  print *, 'scalar', sum(c), t, i
  ! nests of two loops, the second reading the previous column
  x(:, 1) = 1
  do j = 2, 8
    do i = 1, 8
      x(i,j) = i + j
    end do
  end do
  do j = 2, 8
    do i = 1, 8
      y(i,j) = x(i,j-1) * 2
    end do
  end do
  print *, 'nests', sum(y(:,2:8)), i, j
end program
