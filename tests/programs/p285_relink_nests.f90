! Transformed nests whose bodies hold labels, a GO TO out of a logical IF,
! a CYCLE and an IF-ELSE block, a blocked multiply and a nest that goes
! on to unrolling: every statement of the rewritten loops keeps its place.
program relink_nests
  implicit none
  integer, parameter :: n = 9, m = 11
  real :: b(0:n, m), c(60,60), a(60,60), d(60,60)
  integer :: i, j, k
  real :: s
  do j = 1, m
    do i = 0, n
      b(i, j) = real(i + 2*j)
    end do
  end do
  do i = 1, n
    do 10 j = 1, m
      if (j == 3) goto 10
      if (i == 2) cycle
      if (b(i - 1, j) > 13.0) then
        b(i, j) = b(i - 1, j) - 2.0
      else
        b(i, j) = b(i - 1, j) + j
      end if
      if (j == 5) goto 20
      b(i, j) = b(i, j) * 0.5
      goto 10
20    b(i, j) = -b(i, j)
10  continue
  end do
  s = 0.0
  do j = 1, m
    do i = 0, n
      s = s + b(i, j) * real(i + j)
    end do
  end do
  print '(a, f14.3)', 'branches ', s
  do j = 1, 60
    do i = 1, 60
      a(i, j) = real(mod(i * j, 7)) - 3.0
      d(i, j) = real(mod(i + 2 * j, 5))
      c(i, j) = 0.0
    end do
  end do
  do i = 1, 60
    do j = 1, 60
      do k = 1, 60
        c(i, j) = c(i, j) + a(i, k) * d(k, j)
      end do
    end do
  end do
  print '(a, 3f12.2)', 'multiply ', c(1, 1), c(37, 41), sum(c)
  do i = 2, 60
    do j = 1, 60
      a(i, j) = a(i - 1, j) + d(i, j) * real(j)
    end do
  end do
  print '(a, f14.2, 2i4)', 'recurrence ', sum(a), i, j
  print '(a)', 'OK'
end program
