! Auxiliary induction variables stepped in a DO loop and read by an
! inner loop: distribution must keep each update with the loops that
! read it.
subroutine s1(a, b, c, n, m, k0)
  integer n, m, i, j, k, k0
  real a(m, n), b(n), c(n)
  k = k0
  do i = 1, n
    k = k + 2
    b(i) = c(i) * 2
    do j = 1, m
      a(j, i) = k + j
    end do
  end do
  k0 = k
end subroutine
subroutine s2(a, n, m)
  integer n, m, i, j, k, l
  real a(m, n)
  k = 5
  l = 0
  do i = 1, n
    do j = 1, m
      a(j, i) = a(j, i) + k * l
    end do
    k = k - 1
    l = l + 3
  end do
end subroutine
program main
  real a(3, 4), b(4), c(4), d(2, 5)
  integer k, i, j
  c = (/1., 2., 3., 4./)
  k = 7
  call s1(a, b, c, 4, 3, k)
  print '(12f6.1)', a
  print '(4f6.1)', b
  print *, k
  d = 1
  call s2(d, 5, 2)
  print '(10f7.1)', d
  do i = 1, 4
    do j = 1, 3
      if (a(j, i) /= 7 + 2 * i + j) print *, 'wrong a', j, i
    end do
  end do
  if (any(b /= 2 * c) .or. k /= 15) print *, 'wrong b or k'
  do i = 1, 5
    if (any(d(:, i) /= 1 + (6 - i) * 3 * (i - 1))) print *, 'wrong d', i
  end do
  print '(a)', 'OK'
end program
