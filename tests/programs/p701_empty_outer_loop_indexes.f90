! The indexes of interchanged nests keep the values they had when an
! outer loop of the nest as written runs no trip: its inner DO statements
! are never reached, so the inner indexes are left as they were.
subroutine setv(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine setv

program p701
  implicit none
  integer :: a(0:5), b(8,8), c(8,8,8), i, j, k, n, m, z, r(15), want(15)
  call setv(n, 1)
  call setv(m, 6)
  call setv(z, 0)
  ! three loops, the outermost empty, the middle one counting down
  a = 0
  i = -7
  j = -7
  k = -7
  do i = 3, n
    do j = 0, 0, -1
      do k = 1, 2
        a(j+1) = a(j+1) + k
      end do
    end do
  end do
  r(1:3) = (/ i, j, k /)
  ! two loops turned inside out, the outer one empty
  b = 0
  i = -5
  j = -5
  do i = 1, z
    do j = 1, m
      b(i,j) = i + j
    end do
  end do
  r(4:5) = (/ i, j /)
  ! a triangular nest, the outer one empty but the inner range not
  j = -4
  do i = 1, z
    do j = i, m
      b(i,j) = b(i,j) + j
    end do
  end do
  r(6:7) = (/ i, j /)
  ! the outer loop runs, the middle one is empty: the innermost index
  ! keeps its value, the middle one gets its first value
  c = 0
  k = -3
  do i = 1, 2
    do j = 2, z
      do k = 1, m
        c(i,j,k) = c(i,j,k) + k
      end do
    end do
  end do
  r(8:10) = (/ i, j, k /)
  ! and when every loop runs, the usual exit values
  do i = 1, n+1
    do j = 1, m
      b(i,j) = b(i,j) + 2*j
    end do
  end do
  r(11:12) = (/ i, j /)
  r(13) = sum(a) + sum(c)
  r(14) = sum(b)
  r(15) = b(2,6)
  want = (/ 3, -7, -7, 1, -5, 1, -4, 3, 2, -3, 3, 7, 0, 84, 12 /)
  print '(15I4)', r
  if (all(r == want)) then
    print '(A)', 'OK'
  else
    print '(15I4)', want
    print '(A)', 'FAIL'
  end if
end program p701
