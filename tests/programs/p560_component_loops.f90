! Nests whose innermost loop runs over the five components of a state
! vector (the first, contiguous dimension), as in a flow solver: the
! optimizer keeps that short loop innermost and leaves such nests as
! written, or blocks only the loops over the grid.  The nests run over
! dummies of fixed shape with bounds of run time, and the last values of
! the indices after each nest are printed too.  Values are small
! multiples of 1/4, so every sum is exact.
subroutine scale(rsd, dt, nx, ny, nz, m)
  implicit none
  integer nx, ny, nz, i, j, k, m
  real(8) rsd(5, 13, 13, 13), dt
  do k = 2, nz - 1
    do j = 2, ny - 1
      do i = 2, nx - 1
        do m = 1, 5
          rsd(m, i, j, k) = dt * rsd(m, i, j, k)
        end do
      end do
    end do
  end do
end subroutine

subroutine update(u, rsd, tmp, nx, ny, nz, last)
  implicit none
  integer nx, ny, nz, i, j, k, m, last(4)
  real(8) u(5, 13, 13, 13), rsd(5, 13, 13, 13), tmp
  do k = 2, nz - 1
    do j = 2, ny - 1
      do i = 2, nx - 1
        do m = 1, 5
          u(m, i, j, k) = u(m, i, j, k) + tmp * rsd(m, i, j, k)
        end do
      end do
    end do
  end do
  last = (/ i, j, k, m /)
end subroutine

subroutine flux(f, u, nx, ny, nz)
  implicit none
  integer nx, ny, nz, i, j, k, m
  real(8) f(5, 13, 13, 13), u(5, 13, 13, 13)
  do k = 1, nz
    do j = 1, ny
      do i = 2, nx
        do m = 1, 5
          f(m, i, j, k) = 2 * u(m, i, j, k) - u(m, i - 1, j, k) + f(m, i, j, k)
        end do
      end do
    end do
  end do
end subroutine

program p560_component_loops
  implicit none
  integer, parameter :: n = 13
  real(8) :: rsd(5, n, n, n), u(5, n, n, n), f(5, n, n, n)
  integer :: i, j, k, m, last(4)
  do k = 1, n
    do j = 1, n
      do i = 1, n
        do m = 1, 5
          rsd(m, i, j, k) = mod(m + i + 2 * j + 3 * k, 7) * 0.5d0
          u(m, i, j, k) = mod(2 * m + i + j + k, 5) * 0.25d0
          f(m, i, j, k) = 0
        end do
      end do
    end do
  end do
  m = -1
  call scale(rsd, 0.5d0, n, n, n, m)
  print '(a, i3, 2f14.4)', 'scale', m, sum(rsd), rsd(3, 5, 6, 7)
  call update(u, rsd, 2.0d0, n, n - 1, n - 2, last)
  print '(a, 4i4, 2f14.4)', 'update', last, sum(u), u(5, 12, 11, 10)
  call flux(f, u, n, n, n)
  print '(a, 2f14.4)', 'flux', sum(f), f(1, 13, 13, 13)
  m = -1
  call scale(rsd, 2.0d0, 2, n, n, m)
  print '(a, i3, f14.4)', 'empty', m, sum(rsd)
  print '(a)', 'OK'
end program
