! Arithmetic IF, SELECT CASE, computed GO TO and a shared DO termination in
! the bodies of nests the Transformer reorders.
program p261
  integer, parameter :: n = 7, m = 6
  real b(0:n, m)
  integer i, j, k
  b = 1.0
  call s1(b, n, m)
  print '(7f8.1)', b
  call s2(b, n, m)
  print '(7f8.1)', b
  print '(a)', 'OK'
end program
subroutine s1(b, n, m)
  integer n, m
  real b(0:n, m)
  integer i, j
  do 10 i = 1, n
  do 10 j = 1, m
    if (j - 3) 20, 10, 30
20  b(i,j) = b(i-1,j) + j
    goto 10
30  select case (mod(i+j, 3))
    case (0)
      b(i,j) = b(i-1,j) * 2
    case (1, 2)
      b(i,j) = b(i-1,j) - 1
    end select
10 continue
  print *, i, j
end subroutine
subroutine s2(b, n, m)
  integer n, m
  real b(0:n, m)
  integer i, j, k
  do i = 1, n
    do j = 1, m
      k = mod(i*j, 3) + 1
      goto (41, 42, 43) k
41    b(i,j) = b(i-1,j) + 0.5
      cycle
42    b(i,j) = b(i-1,j) - 0.25
43    continue
    end do
  end do
  print *, i, j, k
end subroutine
