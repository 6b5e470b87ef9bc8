! Nests whose bodies hold IF blocks, labels, GO TO and CYCLE, and nests
! whose new loops recover the old indexes, with the DO variables' values
! after each nest.
program p259
  implicit none
  integer, parameter :: n = 6, m = 5, l = 4
  real a(n, m, l), b(0:n, m), c(0:12, 12)
  integer i, j, k
  call fill3(a, n, m, l)
  print '(a, f10.1)', 'fill3 sum ', sum(a)
  print '(a, 3f8.1)', 'fill3 pick ', a(1,1,1), a(3,4,2), a(n,m,l)
  call fill3(a, n, m, 0)
  call fill3(a, n, 0, l)
  b = 1.0
  call branches(b, n, m)
  print '(6f7.1)', b(1:n, :)
  do j = 1, 12
    do i = 0, 12
      c(i, j) = mod(i * 5 + j * 3, 7) - 3
    end do
  end do
  do i = 1, 12, 2
    do j = 1, 12
      if (c(i, j) > 0.0) then
        c(i, j) = c(i - 1, j) + j
      else if (c(i, j) < -1.0) then
        c(i, j) = -c(i, j)
      end if
    end do
  end do
  print '(a, i4, i4)', 'after c ', i, j
  print '(12f6.1)', c(1:12, :)
  print '(a)', 'OK'
end program

subroutine fill3(a, n, m, l)
  implicit none
  integer n, m, l
  real a(n, m, l)
  integer i, j, k
  i = -7
  j = -8
  k = -9
  do k = 1, l
    do j = 1, m
      do i = 1, n
        a(i, j, k) = i + 10 * j + 100 * k + j * k
      end do
    end do
  end do
  print '(a, 3i4)', 'fill3 exit ', i, j, k
end subroutine

subroutine branches(b, n, m)
  implicit none
  integer n, m
  real b(0:n, m)
  integer i, j
  do i = 1, n
    do 10 j = 1, m
      if (j == 3) goto 10
      if (i == 2) cycle
      if (b(i - 1, j) > 3.0) then
        b(i, j) = b(i - 1, j) - 2.0
      else
        b(i, j) = b(i - 1, j) + j
      end if
      if (j == 5) goto 20
      b(i, j) = b(i, j) * 2.0
      goto 10
20    b(i, j) = -b(i, j)
10  continue
  end do
  print '(a, 2i4)', 'branches exit ', i, j
end subroutine
