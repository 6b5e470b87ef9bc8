! MATMUL, DOT_PRODUCT and the reductions on extents that leave every
! length of vector tail: odd extents, strided sections and transposed
! operands, in REAL(8) and REAL(4).  Data of small multiples of 1/2 make
! every product and sum exact, so the printed values are the same whatever
! order or fused operations the kernels use; pseudo-random data are
! compared with plain loops within a rounding bound.
module p460_data
  implicit none
contains
  subroutine fill(a, k)
    real(8), intent(out) :: a(:, :)
    integer, intent(in) :: k
    integer :: i, j
    do j = 1, size(a, 2)
      do i = 1, size(a, 1)
        a(i, j) = (mod(i * 3 + j * k, 11) - 5) * 0.5d0
      end do
    end do
  end subroutine

  subroutine random_fill(a, x)
    real(8), intent(out) :: a(:, :)
    integer, intent(inout) :: x
    integer :: i, j
    do j = 1, size(a, 2)
      do i = 1, size(a, 1)
        x = mod(x * 171, 30269)
        a(i, j) = real(x, 8) / 30269d0 - 0.5d0
      end do
    end do
  end subroutine

  ! C against the plain triple loop: each element within m * 2**-50 of
  ! the sum of the products' magnitudes.
  logical function close_to_loop(c, a, b)
    real(8), intent(in) :: c(:, :), a(:, :), b(:, :)
    integer :: i, j, k
    real(8) :: s, t
    close_to_loop = .true.
    do j = 1, size(b, 2)
      do i = 1, size(a, 1)
        s = 0
        t = 0
        do k = 1, size(a, 2)
          s = s + a(i, k) * b(k, j)
          t = t + abs(a(i, k) * b(k, j))
        end do
        if (abs(c(i, j) - s) > t * size(a, 2) * 2d0**(-50)) close_to_loop = .false.
      end do
    end do
  end function
end module

program p460_vector_tails
  use p460_data
  implicit none
  integer, parameter :: ns = 6
  integer :: shapes(3, ns), t, n, m, p, x, d, i
  real(8), allocatable :: a(:, :), b(:, :), c(:, :), at(:, :), big(:, :)
  real(4), allocatable :: a4(:, :), b4(:, :), c4(:, :)
  real(8) :: v(301), w(301)
  logical :: ok
  data shapes / 1, 1, 1,  3, 5, 2,  7, 9, 13,  13, 130, 8,  259, 17, 15,  33, 257, 22 /

  x = 4711
  do t = 1, ns
    n = shapes(1, t)
    m = shapes(2, t)
    p = shapes(3, t)
    allocate(a(n, m), b(m, p), c(n, p), at(m, n))
    call fill(a, 5)
    call fill(b, 7)
    c = matmul(a, b)
    at = transpose(a)
    print '(a, 3i4, 2f14.1)', 'mm', n, m, p, sum(c), c(n, p)
    c = matmul(transpose(at), b)
    print '(a, 3i4, 2f14.1)', 'mt', n, m, p, sum(c), c(1, p)
    allocate(a4(n, m), b4(m, p), c4(n, p))
    a4 = real(a, 4)
    b4 = real(b, 4)
    c4 = matmul(a4, b4)
    print '(a, 3i4, 2f14.1)', 'm4', n, m, p, sum(real(c4, 8)), c4(n, 1)
    call random_fill(a, x)
    call random_fill(b, x)
    c = matmul(a, b)
    ok = close_to_loop(c, a, b)
    print '(a, 3i4, l3)', 'mr', n, m, p, ok
    deallocate(a, b, c, at, a4, b4, c4)
  end do

  ! Strided sections and a vector operand
  allocate(big(41, 37), a(41, 37))
  call fill(big, 5)
  call fill(a, 3)
  print '(a, 2f12.1)', 'sec', sum(matmul(big(1:41:2, 2:37:3), a(3:38:3, 1:37:4))), &
        sum(matmul(big(41:1:-4, :), a(1:37, 5)))
  print '(a, f12.1)', 'vm', sum(matmul(big(7, 1:35:2), a(1:35:2, 2:30)))
  call random_fill(big, x)
  call random_fill(a, x)
  print '(a, l3)', 'secr', close_to_loop(matmul(big(1:41:3, 1:37:2), transpose(a(2:40:2, 1:19))), &
        big(1:41:3, 1:37:2), transpose(a(2:40:2, 1:19)))
  deallocate(big, a)

  ! DOT_PRODUCT of odd lengths and strides
  do i = 1, 301
    v(i) = mod(i * 7, 13) * 0.25d0 - 1
    w(i) = mod(i * 5, 9) * 0.5d0 - 2
  end do
  print '(a, 5f10.2)', 'dot', dot_product(v, w), dot_product(v(1:299:2), w(3:301:2)), &
        dot_product(v(301:1:-3), w(1:101)), dot_product(v(1:7), w(1:7)), dot_product(v(5:5), w(9:9))

  ! Reductions along a dimension chosen at run time, odd extents
  allocate(a(37, 13))
  do d = 1, 13
    do i = 1, 37
      a(i, d) = (mod(i * i + 7 * d * d, 29) - 14) * 0.5d0
    end do
  end do
  do d = 1, 2
    print '(a, i2, 3f10.1)', 'red', d, sum(sum(a, dim=d)), maxval(maxval(a, dim=d)), minval(minval(a, dim=d))
    print '(a, i2, 13f5.1)', 'max', d, maxval(a(1:37:3, :), dim=d)
    print '(a, i2, 13f5.1)', 'min', d, minval(a(37:1:-3, :), dim=d)
    print '(a, i2, 13f6.1)', 'sum', d, sum(a(2:36:5, 13:1:-1), dim=d)
  end do
  deallocate(a)
  print '(a)', 'OK'
end program
