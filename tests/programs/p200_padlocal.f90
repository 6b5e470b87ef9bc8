! Arrays whose column strides map many columns into few cache sets (the
! candidates of dimension padding): a matrix multiply written I/J/K, a
! transposed stencil, whole-array unformatted I/O read back into an array
! of the declared shape, and sequence association with a dummy argument.
program p200_padlocal
  implicit none
  integer, parameter :: n = 64
  real(8) a(1024,8), b(1024,8), r(1024*8)
  real(8) x(n,n), y(n,n), z(n,n)
  integer i, j, k, u
  logical ok
  do j = 1, 8
    do i = 1, 1024
      a(i,j) = dble(i) + 0.5d0 * j
    end do
  end do
  u = 11
  open(unit=u, status='scratch', form='unformatted')
  write(u) a
  rewind(u)
  read(u) r
  close(u)
  print '(a,3f10.2)', 'read back ', r(1), r(1025), r(1024*8)
  ok = r(1) == 1.5d0 .and. r(1025) == 2.0d0 .and. r(1024*8) == 1028.0d0
  call colsum(a, 1024, 8)
  b = 1
  do j = 2, 8
    do i = 2, 1023
      b(i,j) = a(i,j) + a(i-1,j-1) + a(i+1,j)
    end do
  end do
  print '(a,f12.2)', 'stencil ', sum(b(2:1023,2:8))
  ok = ok .and. sum(b(2:1023,2:8)) == 11049353.0d0
  do j = 1, n
    do i = 1, n
      x(i,j) = mod(i + 2*j, 7)
      y(i,j) = mod(3*i + j, 5)
      z(i,j) = 0
    end do
  end do
  do i = 1, n
    do j = 1, n
      do k = 1, n
        z(i,j) = z(i,j) + x(i,k) * y(k,j)
      end do
    end do
  end do
  print '(a,3f10.1)', 'matmul ', z(1,1), z(n,n), sum(z)
  print '(a,l2)', 'agrees ', all(z == matmul(x, y))
  ok = ok .and. all(z == matmul(x, y)) .and. sum(z) == 1572480.0d0
  if (ok) print '(a)', 'OK'
contains
  subroutine colsum(c, m, l)
    integer m, l
    real(8) c(m*l)
    print '(a,f14.2)', 'by sequence ', sum(c)
  end subroutine
end program
