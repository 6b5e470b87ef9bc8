! Reductions and array-valued intrinsics as items of output lists: the
! Scalarizer computes them in loops of their own between the items.
program io_items
  integer, parameter :: n = 6
  real :: b(n), a(3, 4)
  integer :: i, j, k(n)
  do i = 1, n
    b(i) = i * (-1) ** i + 0.5
    k(i) = 7 - 2 * i
  end do
  do j = 1, 4
    do i = 1, 3
      a(i, j) = i + 10 * j
    end do
  end do
  write (6, *) sum(b)
  write (6, '(2f10.2)') product(b(1:4)), dot_product(b, b)
  write (6, '(4i4)') lbound(a), ubound(a, 1), size(a)
  write (6, '(2i4)') shape(a)
  write (6, *) 'max', maxval(b), 'min', minval(k), count(b > 0)
  write (6, '(3i4)') maxloc(b), minloc(a)
  write (6, '(2l3)') any(k > 5), all(b < 7)
  write (6, '(a, 3f6.1, f8.1)') 'x', b(2:4) * 2, sum(a(2, :))
  write (6, '(6i4)') k(n:1:-1) + 1
  write (6, '(f8.1, 6f6.1)') maxval(a), abs(b)
end program
