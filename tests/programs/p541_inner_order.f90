! Loop nests whose innermost loop steps through every array element by
! element, which the optimizer keeps innermost when it reorders and
! blocks the nest (the loop the code generator vectorizes), beside nests
! it does reorder: a matrix-vector product, a matrix multiply in the
! J/K/I order over arrays large enough to be blocked, the same multiply
! written I/J/K, a column sum read across rows, and an inner loop that
! steps by two.  Values are small multiples of 1/2, so every sum is exact
! in any order of the loops.
program p541_inner_order
  implicit none
  integer, parameter :: n = 150, m = 97
  real(8) :: a(n, n), b(n, n), c(n, n), x(n), y(n)
  real(8) :: s(m), u(m, m), v(2 * m)
  integer :: i, j, k

  do j = 1, n
    x(j) = mod(j, 4) * 0.5d0
    do i = 1, n
      a(i, j) = mod(i + 2 * j, 7) * 0.5d0
      b(i, j) = mod(2 * i + j, 5) * 0.5d0 - 0.5d0
    end do
  end do

  ! Matrix-vector product, Y(I) across the inner I loop.
  y = 0
  do j = 1, n
    do i = 1, n
      y(i) = y(i) + a(i, j) * x(j)
    end do
  end do
  print '(a, 3f12.2)', 'matvec', y(1), y(n), sum(y)

  ! J/K/I multiply.
  c = 0
  do j = 1, n
    do k = 1, n
      do i = 1, n
        c(i, j) = c(i, j) + a(i, k) * b(k, j)
      end do
    end do
  end do
  print '(a, 3f12.2)', 'jki', c(1, 1), c(n, n), sum(c)

  ! I/J/K multiply: reordered so that I runs inside.
  c = 0
  do i = 1, n
    do j = 1, n
      do k = 1, n
        c(i, j) = c(i, j) + a(i, k) * b(k, j)
      end do
    end do
  end do
  print '(a, 3f12.2)', 'ijk', c(1, 1), c(n, n), sum(c)

  ! A column sum written across the rows: the inner loop is interchanged.
  do j = 1, m
    do i = 1, m
      u(i, j) = mod(i * j, 9) * 0.5d0
    end do
  end do
  s = 0
  do j = 1, m
    do i = 1, m
      s(i) = s(i) + u(j, i)
    end do
  end do
  print '(a, 3f12.2)', 'rows', s(1), s(m), sum(s)

  ! An inner loop that steps by two.
  v = 0
  do j = 1, m
    do i = 1, 2 * m, 2
      v(i) = v(i) + u(j, (i + 1) / 2)
    end do
  end do
  print '(a, 3f12.2)', 'step2', v(1), v(2 * m - 1), sum(v)
  print '(a)', 'OK'
end program
