! Loop nests the optimizer may unroll outside the innermost loop (copies
! of the outer loop's body run side by side in the inner loop): a nest
! that only clears an array, which stays a plain fill; a copy across
! columns; and recurrences down each column, whose columns are
! independent, so that two columns are worked on together, with and
! without a branch in the body.  Odd extents make the loops that finish
! the last columns run too.  Values are small multiples of 1/4.
subroutine zero3(z, n1, n2, n3)
  implicit none
  integer n1, n2, n3, i1, i2, i3
  real(8) z(n1, n2, n3)
  do i3 = 1, n3
    do i2 = 1, n2
      do i1 = 1, n1
        z(i1, i2, i3) = 0.0d0
      end do
    end do
  end do
end subroutine

subroutine add(a, b, c, n, m)
  implicit none
  integer n, m, i, j
  real(8) a(n, m), b(n, m), c(m)
  do j = 1, m
    do i = 1, n
      a(i, j) = b(i, j) + c(j)
    end do
  end do
end subroutine

subroutine rec(a, c, n, m)
  implicit none
  integer n, m, i, j
  real(8) a(n, m), c(m)
  do j = 1, m
    do i = 2, n
      a(i, j) = a(i - 1, j) * c(j)
    end do
  end do
end subroutine

subroutine recf(a, n, m)
  implicit none
  integer n, m, i, j
  real(8) a(n, m)
  do j = 1, m
    do i = 2, n
      if (i .eq. 4) goto 10
      a(i, j) = a(i - 1, j) + 1
10    continue
    end do
  end do
end subroutine

program p562_outer_copies
  implicit none
  integer, parameter :: n = 9, m = 7
  real(8) :: z(n, m, 5), a(n, m), b(n, m), c(m)
  integer :: i, j
  z = 1
  call zero3(z, n, m, 3)
  print '(a, 2f10.2)', 'zero3', sum(z), z(n, m, 4)
  do j = 1, m
    c(j) = mod(j, 3) * 0.5d0 + 0.5d0
    do i = 1, n
      b(i, j) = mod(i + j, 4) * 0.25d0
    end do
  end do
  call add(a, b, c, n, m)
  print '(a, 2f10.2)', 'add', sum(a), a(n, m)
  a(1, :) = 1
  call rec(a, c, n, m)
  print '(a, 2f16.6)', 'rec', sum(a), a(n, m - 1)
  call recf(a, n, m)
  print '(a, 2f16.6)', 'recf', sum(a), a(n, m)
  print '(a)', 'OK'
end program
