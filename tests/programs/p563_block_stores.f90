! A loop body that computes many elements of a block per grid point, as
! a flow solver's Jacobian does, and stores each as soon as it is
! computed; one element is read back later in the same body, and a second
! nest, unrolled across its outer loop, stores and reads back one element
! per copy.  Values are small multiples of 1/4, so every result is exact.
subroutine jac(d, u, rho, dt, n, m)
  implicit none
  integer n, m, i, j
  real(8) d(4, 4, n, m), u(4, n, m), rho(n, m), dt, t1, t2
  do j = 1, m
    do i = 1, n
      t1 = rho(i, j)
      t2 = t1 * t1
      d(1, 1, i, j) = 1 + dt * 2 * t1
      d(2, 1, i, j) = dt * u(2, i, j) * t2
      d(3, 1, i, j) = dt * u(3, i, j) * t2
      d(4, 1, i, j) = dt * u(4, i, j) * t2
      d(1, 2, i, j) = 0
      d(2, 2, i, j) = 1 + dt * t1 * u(1, i, j)
      d(3, 2, i, j) = dt * (u(2, i, j) - u(3, i, j))
      d(4, 2, i, j) = dt * (u(2, i, j) + u(4, i, j))
      d(1, 3, i, j) = 0
      d(2, 3, i, j) = d(3, 2, i, j) * 2
      d(3, 3, i, j) = 1 + dt * t2
      d(4, 3, i, j) = dt * u(1, i, j) * u(4, i, j)
      d(1, 4, i, j) = 0
      d(2, 4, i, j) = dt * u(3, i, j) * t1
      d(3, 4, i, j) = dt * u(4, i, j) * t1
      d(4, 4, i, j) = 1 + d(2, 2, i, j) * dt
    end do
  end do
end subroutine

subroutine rows(a, b, n, m)
  implicit none
  integer n, m, i, j
  real(8) a(n, m), b(n, m)
  do j = 1, m
    do i = 2, n
      a(i, j) = a(i - 1, j) * 0.5d0 + 1
      b(i, j) = a(i, j) * 2
    end do
  end do
end subroutine

program p563_block_stores
  implicit none
  integer, parameter :: n = 9, m = 7
  real(8) :: d(4, 4, n, m), u(4, n, m), rho(n, m), a(n, m), b(n, m)
  integer :: i, j, k
  do j = 1, m
    do i = 1, n
      rho(i, j) = mod(i + j, 3) * 0.5d0
      do k = 1, 4
        u(k, i, j) = mod(k + 2 * i + j, 5) * 0.25d0
      end do
    end do
  end do
  call jac(d, u, rho, 0.5d0, n, m)
  print '(a, f16.6, 4f12.6)', 'jac', sum(d), d(2, 3, 4, 5), d(4, 4, 9, 7), d(2, 1, 3, 2), d(4, 3, 6, 1)
  a = 0
  b = 0
  a(1, :) = 1
  call rows(a, b, n, m)
  print '(a, 2f16.8)', 'rows', sum(a), sum(b)
  print '(a)', 'OK'
end program
