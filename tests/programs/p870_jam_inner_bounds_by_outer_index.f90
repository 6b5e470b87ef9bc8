! Unroll-and-jam of an outer loop whose inner loop runs by a step other
! than 1 from bounds that read the outer index: each copy of the body
! needs the inner loop's own range, so the outer loop keeps one copy.
! The inner index keeps the value of the last trip of the last outer one.
program p870
  implicit none
  integer :: b(1:13, 0:12), c(-2:10, -2:10), d(-2:20, -2:20)
  integer :: n, m, ns, i, j, q
  n = 6; m = 7; ns = 2
  b = reshape((/ (mod(q*69+3, 101) - 50, q = 1, 169) /), (/ 13, 13 /))
  c = 0; j = -7
  ! the inner loop's index unused in its body; its exit value printed
  do i = ns-2, 5
    c(-i+m-2, 2*i-2) = b(-i+10, -i+n+5)
    do j = i, i-2, -1
      c(i+n-5, 10) = mod(i + c(i+n-5, 10), 1000)
    end do
  end do
  print *, i, j, sum(c), c(3, 10)
  ! the inner index in the subscripts of the replaced elements
  d = 0
  do i = 0, 8
    do j = i+1, i-3, -2
      d(i+1, 5) = d(i+1, 5) + j
      d(j+3, 7) = d(j+3, 7) + i
    end do
  end do
  print *, i, j, sum(d), d(3, 5), d(4, 7)
  print '(a)', 'OK'
end program p870
