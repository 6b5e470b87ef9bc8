! With fusion off at the loops, the nests are never conformable; two nests
! over different columns must run apart.
program fusion_off
  implicit none
  integer, parameter :: n = 6
  real :: x(n, n), z(n, n)
  integer :: i, j, bad
  z = 0
  call q(x, z, n)
  bad = 0
  do j = 1, n
    do i = 1, n
      if (j <= n - 2) then
        if (z(i, j) /= j + 1) bad = bad + 1
      else
        if (z(i, j) /= 0) bad = bad + 1
      end if
    end do
  end do
  if (bad == 0) print '(a)', 'OK'
  if (bad /= 0) print '(a,i3)', 'wrong elements:', bad
end program
subroutine q(x, z, n)
  integer n, i, j
  real x(n, n), z(n, n)
!zrq* trans(nofuse):set
  x(1, 1) = 0
  do j = 1, n
    do i = 1, n
      x(i, j) = j
    end do
  end do
  do j = 1, n - 2
    do i = 1, n
      z(i, j) = x(i, j) + 1
    end do
  end do
end subroutine
