! Fusion of nests of two loops and of inner loops inside one outer loop
! (distribution off, so that the outer loop stays whole): a read of the
! previous column may fuse, a read of the next row may not.
program nests
  implicit none
  integer, parameter :: n = 6
  integer :: i, j, bad
  real :: x(n, n), y(n, n), z(n, n)
  bad = 0
  ! Two nests over the same bounds; the second reads the previous column.
  x(:, 1) = (/ (i + 10, i = 1, n) /)
  y(:, 1) = 0
  do j = 2, n
    do i = 1, n
      x(i, j) = i + 10 * j
    end do
  end do
  do j = 2, n
    do i = 1, n
      y(i, j) = x(i, j - 1) * 2
    end do
  end do
  do j = 2, n
    do i = 1, n
      if (y(i, j) /= 2 * (i + 10 * (j - 1))) bad = bad + 1
    end do
  end do
  call check('previous column', bad)
  ! The second nest reads the next row of what the first writes.
  do j = 1, n
    do i = 1, n - 1
      x(i, j) = i * j
    end do
  end do
  do j = 1, n
    do i = 1, n - 1
      z(i, j) = x(i + 1, j) + 1
    end do
  end do
  do j = 1, n
    do i = 1, n - 2
      if (z(i, j) /= (i + 1) * j + 1) bad = bad + 1
    end do
    if (z(n - 1, j) /= n + 10 * j + 1) bad = bad + 1
  end do
  call check('next row', bad)
  ! Inner loops of one outer loop.
!zrq* trans(nodistrib)
  do j = 1, n
    do i = 1, n
      x(i, j) = x(i, j) + j
    end do
    do i = 1, n
      z(i, j) = x(i, j) - 1
    end do
  end do
  do j = 1, n
    do i = 1, n - 1
      if (z(i, j) /= i * j + j - 1) bad = bad + 1
    end do
  end do
  call check('inner loops', bad)
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine check(what, bad)
    character(*), intent(in) :: what
    integer, intent(in) :: bad
    if (bad /= 0) write (*, '(a,a)') 'wrong: ', what
  end subroutine
end program
