! Interchanged triangular nests whose outer loop counts down, or whose
! inner bounds run against the outer index: the new outer loop must cover
! every value the old inner index takes.
subroutine setv(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine setv

program p700
  implicit none
  integer :: a(10,10), b(-12:12,-12:12), i, j, n, m, s(6), want(6), c
  logical :: ok
  interface
    integer function weigh(b, d)
      integer, intent(in) :: b(-12:12,-12:12), d
    end function weigh
  end interface
  call setv(n, 1)
  call setv(m, 4)
  ! the outer loop counts down; the inner loop ends at its index
  a = 0
  do j = 8, m-9, -1
    do i = n+2, j
      a(i,4) = j
    end do
  end do
  s(1) = sum(a(:,4) * (/ (c, c = 1, 10) /))
  ! the same counting down by two, the inner loop starting at the index
  b = 0
  do j = 9, m-13, -2
    do i = j, n+6
      b(j,i) = b(j,i) + i - 2*j
    end do
  end do
  s(2) = weigh(b, 1)
  ! an inner lower bound that falls as the outer index rises
  b = 0
  do j = n, m+3
    do i = -j, m
      b(j,i) = i + 3*j
    end do
  end do
  s(3) = weigh(b, 2)
  ! an inner upper bound that falls as a counting-down index falls
  b = 0
  do j = m+5, -n, -1
    do i = -3, -j+m
      b(j,i) = 2*i - j
    end do
  end do
  s(4) = weigh(b, 1)
  ! counting down with a step whose sign is known only at run time
  b = 0
  call setv(c, -1)
  do j = m+4, -n-2, c
    do i = j-2, m
      b(j,i) = i*j
    end do
  end do
  s(5) = weigh(b, 2)
  ! the exit values of both indexes after a downward triangular nest
  do j = m+2, n, -1
    do i = n, j
      a(j,i) = i - j
    end do
  end do
  s(6) = 100*i + j
  want = (/ 199, 4819, 10801, -1937, 2287, 200 /)
  print '(6I8)', s
  ok = all(s == want)
  if (ok) then
    print '(A)', 'OK'
  else
    print '(6I8)', want
    print '(A)', 'FAIL'
  end if
end program p700

! A checksum of the array that tells the elements apart by position.
integer function weigh(b, d)
  integer, intent(in) :: b(-12:12,-12:12), d
  integer :: i, j, w
  weigh = 0
  do j = -12, 12
    do i = -12, 12
      w = i + 13
      if (d == 2) w = j + 13
      weigh = weigh + b(i,j) * w
      if (b(i,j) /= 0) weigh = weigh + 1
    end do
  end do
end function weigh
