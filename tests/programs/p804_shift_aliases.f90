! Shifts of allocatable and pointer arrays assigned to arrays that may
! share their storage: the result is that of the shift of the old values.
program p804_shift_aliases
  implicit none
  real(8), pointer :: p(:, :), q(:, :)
  real(8), target :: t(4, 5)
  real(8), allocatable :: a(:, :), b(:, :)
  real(8) :: c(4, 5), e(4, 5)
  integer :: i, j, bad
  bad = 0
  do j = 1, 5
    do i = 1, 4
      t(i, j) = 10 * i + j
    end do
  end do
  c = t
  p => t
  q => t
  p = cshift(q, 1, dim=2) + eoshift(q, -1, dim=1)
  do j = 1, 5
    do i = 1, 4
      e(i, j) = c(i, 1 + mod(j, 5))
      if (i > 1) e(i, j) = e(i, j) + c(i - 1, j)
    end do
  end do
  if (any(t /= e)) bad = bad + 1
  print '(5f6.0)', (t(i, :), i = 1, 4)
  c = t
  q => t(:, 5:1:-1)
  p => t
  p = cshift(q, 2, dim=2)
  do j = 1, 5
    do i = 1, 4
      e(i, j) = c(i, 6 - (1 + mod(j + 1, 5)))
    end do
  end do
  if (any(t /= e)) bad = bad + 1
  allocate (a(4, 5), b(4, 5))
  a = t
  b = eoshift(a, -2, boundary=-1.0d0, dim=2) - cshift(a, 3, dim=1)
  a = cshift(a, 1, dim=2) * 2
  do j = 1, 5
    do i = 1, 4
      if (a(i, j) /= 2 * t(i, 1 + mod(j, 5))) bad = bad + 1
      if (b(i, j) /= merge(t(i, max(j - 2, 1)), -1.0d0, j > 2) - t(1 + mod(i + 2, 4), j)) bad = bad + 1
    end do
  end do
  print '(5f6.0)', (a(i, :), i = 1, 4)
  print '(5f6.0)', (b(i, :), i = 1, 4)
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print *, 'FAIL', bad
  end if
end program
