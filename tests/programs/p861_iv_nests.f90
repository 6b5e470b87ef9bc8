! Loop nests with a second induction variable (K = K + C in the innermost
! body, read in a subscript): nests the optimizer may now reorder, with
! the reads rewritten from the loops' indexes, and nests it must keep.
module data
  integer, parameter :: n = 300
  real a(n, n), c(n, n), b(n * n + 8)
end module
subroutine fill
  use data
  integer i, j
  do j = 1, n
    do i = 1, n
      a(i, j) = mod(i * 3 + j * 7, 17)
    end do
  end do
  do i = 1, n * n + 8
    b(i) = mod(i, 23)
  end do
end subroutine
! The update first, then the read: B is written in the order of the
! unrolled trips of I, A is read across.
subroutine pack(k)
  use data
  integer i, j, k
  k = 0
  do i = 1, n
    do j = 1, n
      k = k + 1
      b(k) = a(i, j) * 2
    end do
  end do
end subroutine
! A start from a dummy and a step of 3; C(I,J) wants J outside.
subroutine gather(k0, k)
  use data
  integer i, j, k, k0
  k = k0
  do i = 1, n
    do j = 1, n
      k = k + 3
      c(i, j) = b(mod(k, n * n) + 1) + a(j, i)
    end do
  end do
end subroutine
! Three loops; the update last, after the read (the header value).
subroutine three(k)
  use data
  integer i, j, l, k
  k = 5
  do l = 1, 4
    do i = 1, 60
      do j = 1, 70
        c(j, i + l) = c(j, i + l) + b(k) + a(i, j)
        k = k + 2
      end do
    end do
  end do
end subroutine
! The start is read from M after M changed: the nest stays as it is.
subroutine moved(m, k)
  use data
  integer i, j, k, m
  k = m
  m = m + 1
  do i = 1, n
    do j = 1, n
      k = k + 1
      c(i, j) = b(k - m + 2) + a(j, i)
    end do
  end do
end subroutine
program main
  use data
  integer k, m
  real s
  call fill
  call pack(k)
  print '(a, i8, 2f14.1)', 'pack', k, sum(b(1:n*n)), b(n + 2)
  call gather(7, k)
  print '(a, i8, 2f14.1)', 'gather', k, sum(c), c(3, 5)
  call three(k)
  print '(a, i8, 2f14.1)', 'three', k, sum(c), c(9, 20)
  m = 11
  call moved(m, k)
  s = sum(c)
  print '(a, 2i8, 2f14.1)', 'moved', k, m, s, c(4, 2)
  print '(a)', 'OK'
end program
