! Nests over arrays that share storage through EQUIVALENCE: one that
! only reads the shared storage, one that writes it where the storage
! association puts what it reads apart from what it writes, and one whose
! writes reach what later iterations read through the other name.
module sizes
  integer, parameter :: n = 60
end module
subroutine rd(r)
  use sizes
  integer i, j
  real r(n, n)
  real c(n, n), d(n * n)
  equivalence (c(1,1), d(1))
  do i = 1, n * n
    d(i) = mod(i * 7, 13)
  end do
  do i = 1, n
    do j = 1, n
      r(i, j) = c(i, j) + 2 * r(i, j)
    end do
  end do
end subroutine
subroutine wr_apart(r)
  use sizes
  integer i, j
  real r(n, n)
  real c(n, n), d(2 * n * n)
  equivalence (c(1,1), d(n * n + 1))
  do i = 1, 2 * n * n
    d(i) = mod(i * 5, 11)
  end do
  do i = 1, n
    do j = 1, n
      c(i, j) = d(i + n * (j - 1)) + c(i, j)
    end do
  end do
  r = r + c
end subroutine
subroutine wr_transpose(r)
  use sizes
  integer i, j
  real r(n, n)
  real a(n, n), b(n, n)
  equivalence (a(1,1), b(1,1))
  do j = 1, n
    do i = 1, n
      a(i, j) = mod(i + 3 * j, 7)
    end do
  end do
  do i = 1, n
    do j = 1, n
      a(i, j) = b(j, i) + 1
    end do
  end do
  r = r + a
end subroutine
program main
  use sizes
  real r(n, n)
  r = 1
  call rd(r)
  print '(a, 3f12.1)', 'rd', sum(r), r(3, 5), r(60, 1)
  call wr_apart(r)
  print '(a, 3f12.1)', 'apart', sum(r), r(3, 5), r(60, 1)
  call wr_transpose(r)
  print '(a, 3f12.1)', 'transpose', sum(r), r(3, 5), r(5, 3)
  print '(a)', 'OK'
end program
