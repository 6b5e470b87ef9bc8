! Loops of several statements that the optimizer splits into one loop
! per statement and joins again where the statements share elements: a
! complex field multiplied in place and copied, and a recurrence beside
! the update of the array it reads; statements tied by a value of the
! previous iteration, and independent statements beside an inner loop,
! stay split.  Values are small multiples of 1/4, so every result is
! exact.
subroutine evolve(x, y, tw, nx, ny, nz)
  implicit none
  integer nx, ny, nz, i, j, k
  complex(8) x(nx + 1, ny, nz), y(nx + 1, ny, nz)
  real(8) tw(nx + 1, ny, nz)
  do i = 1, nz
    do k = 1, ny
      do j = 1, nx
        y(j, k, i) = y(j, k, i) * tw(j, k, i)
        x(j, k, i) = y(j, k, i)
      end do
    end do
  end do
end subroutine

subroutine shifted(a, b, c, n)
  implicit none
  integer n, i
  real(8) a(n), b(n), c(n)
  do i = 2, n
    a(i) = b(i) + 1
    c(i) = a(i - 1) * 2
  end do
end subroutine

subroutine beside(a, x, b, n, m)
  implicit none
  integer n, m, i, j
  real(8) a(m, n), x(n), b(n)
  do j = 1, n
    x(j) = j * 0.5d0
    b(j) = 3 * j
    do i = 1, m
      a(i, j) = i + 2 * j
    end do
  end do
end subroutine

subroutine chain(a, b, n)
  implicit none
  integer n, i
  real(8) a(n), b(n)
  do i = 2, n
    a(i) = a(i - 1) * 0.5d0 + b(i)
    b(i) = b(i) + 0.25d0
  end do
end subroutine

program p561_split_join
  implicit none
  integer, parameter :: nx = 6, ny = 5, nz = 4, n = 40
  complex(8) :: x(nx + 1, ny, nz), y(nx + 1, ny, nz)
  real(8) :: tw(nx + 1, ny, nz), a(n), b(n), c(n), g(7, n)
  integer :: i, j, k
  do i = 1, nz
    do k = 1, ny
      do j = 1, nx + 1
        y(j, k, i) = cmplx(mod(i + j, 3) * 0.5d0, mod(k + j, 4) * 0.25d0, 8)
        tw(j, k, i) = mod(i + k + j, 5) * 0.5d0
        x(j, k, i) = (0.0d0, 0.0d0)
      end do
    end do
  end do
  call evolve(x, y, tw, nx, ny, nz)
  print '(a, 4f12.4)', 'evolve', sum(x), sum(y)
  print '(a, 2f12.4)', 'evolve', x(2, 3, 4)
  do i = 1, n
    a(i) = i * 0.25d0
    b(i) = mod(i, 7) * 0.5d0
    c(i) = 0
  end do
  call shifted(a, b, c, n)
  print '(a, 3f12.4)', 'shifted', sum(a), sum(c), c(n)
  call beside(g, a, b, n, 7)
  print '(a, 3f12.4)', 'beside', sum(g), sum(a), sum(b)
  do i = 1, n
    a(i) = 0
    b(i) = mod(i, 3) * 0.5d0
  end do
  call chain(a, b, n)
  print '(a, 3f16.8)', 'chain', sum(a), a(n), sum(b)
  print '(a)', 'OK'
end program
