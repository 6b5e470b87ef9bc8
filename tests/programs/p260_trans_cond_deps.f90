! A dependence read only by an IF condition, and a scalar carried across
! iterations beside an IF block, in nests the Transformer reorders.
program p260
  integer, parameter :: n = 9, m = 8
  real b(0:n, 0:m+1), c(0:n, 0:m+1)
  integer i, j
  do j = 0, m+1
    do i = 0, n
      b(i,j) = mod(i*3 + j*5, 7) - 2
      c(i,j) = b(i,j)
    end do
  end do
  call s1(b, n, m)
  call s2(c, n, m)
  print '(10f7.1)', b
  print '(10f7.1)', c
  print '(a)', 'OK'
end program
subroutine s1(b, n, m)
  integer n, m
  real b(0:n, 0:m+1)
  integer i, j
  do i = 1, n
    do j = 1, m
      if (b(i-1, j+1) > 0.0) b(i,j) = b(i,j) + 1.0
    end do
  end do
end subroutine
subroutine s2(b, n, m)
  integer n, m
  real b(0:n, 0:m+1)
  integer i, j
  real s
  s = 0
  do i = 1, n
    do j = 1, m
      if (b(i,j) > 0.0) then
        b(i,j) = s
      end if
      s = b(i-1,j) + s * 0.5
    end do
  end do
  print *, s
end subroutine
