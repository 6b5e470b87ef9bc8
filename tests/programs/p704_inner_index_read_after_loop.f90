! Loops whose body reads the index of an inner DO loop after that loop:
! the value is the one the inner loop left in the same trip, so the
! statements stay in one loop.
subroutine setv(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine setv

program p704
  implicit none
  integer :: a(8), b(8), c(8,8), e(5,5,3), i, j, k, n, m, r, s(10), want(10)
  call setv(n, 0)
  call setv(m, 5)
  ! the index of the inner loop, read after it
  a = 0
  b = 0
  i = 0
  do k = 1, 3
    do i = 1, n + k
      a(i) = a(i) + k
    end do
    b(k) = i
  end do
  s(1) = 100*b(1) + 10*b(2) + b(3)
  s(2) = sum(a)
  ! set again after the inner loop, then read
  b = 0
  do k = 1, 4
    do i = k, 3
      a(i) = a(i) - 1
    end do
    i = 2*i
    b(k) = i + k
  end do
  s(3) = 1000*b(1) + 100*b(2) + 10*b(3) + b(4)
  ! two inner loops, the indexes of both read in the outer body
  c = 0
  r = 0
  j = 0
  do k = 1, 3
    do i = 1, n + k - 2
      do j = 1, m
        c(i,j) = c(i,j) + i + j + k
      end do
    end do
    r = r + 100*j + i
  end do
  s(4) = r
  s(5) = sum(c)
  ! inner loops over one index and nothing else reading it: the loops
  ! may be split, and the index keeps the value of the last one
  e = 1
  do n = 1, 5
    do m = 1, 5
      e(m,n,1) = 0
      e(m,n,2) = 2
    end do
    do m = 1, 4
      e(m,n,3) = 3
    end do
  end do
  s(6) = sum(e)
  s(7) = m
  s(8) = n
  s(9) = i
  s(10) = j
  want = (/ 234, 14, 10122, 604, 35, 115, 5, 6, 2, 6 /)
  print '(10I6)', s
  if (all(s == want)) then
    print '(A)', 'OK'
  else
    print '(10I6)', want
    print '(A)', 'FAIL'
  end if
end program p704
