! Skewed nests with a loop that runs backwards or by a step of 2: the
! transformer counts such a loop from 1 and recovers its index from that
! count, and an element that scalar replacement keeps in a scalar across
! the inner loop must be loaded after every recovery its subscripts need.
subroutine put(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine put

program skew_recovered_index
  implicit none
  integer :: a(2:5,2:7,1:4), g(153,69), h(1:3,0:1,1:2,1:3), m(30), w(-3:9,1:12)
  integer :: i, j, k, n, lo, hi, s(4)
  integer, parameter :: want(4) = (/ -23, -192, 278, 188 /)

  ! Three deep, the innermost loop backwards over two trips; g and h
  ! are read once per (i, k).
  n = 11
  do k = 1, 4
    do j = 2, 7
      do i = 2, 5
        a(i,j,k) = mod(i*5 + j*7 + k*2, 37) - 18
      end do
    end do
  end do
  do j = 1, 69
    do i = 1, 153
      g(i,j) = mod(i*3 + j*11 + 5, 31) - 15
    end do
  end do
  h = reshape((/ (mod(i*7 + 3, 101) - 50, i = 1, 36) /), (/ 3, 2, 2, 3 /))
  do i = 2, 7
    do j = n-10, 4
      do k = 3, 2, -1
        a(k+1,6-j,k+1) = mod(a(j+1,k+1,k+1) + max(g(70-k,68-i) + a(k+2,4,j), h(k,k-2,4-k,k)) / 8, 1000)
      end do
    end do
  end do
  s(1) = sum(a)
  s(2) = sum(a(:,:,3:4) * 3)

  ! An outer loop stepping by 2 and a backward inner loop: m(i) stays in
  ! a scalar across the inner loop.
  call put(lo, 3)
  call put(hi, 7)
  w = 1
  do i = 1, 30
    m(i) = mod(i*3, 7) + 1
  end do
  do i = hi-5, hi+4, 2
    do j = lo+4, -1, -1
      w(j,i-1) = mod(w(j,i) + w(j,i-1), 1000)
      w(j-1,j+2) = mod(w(j,10-j) + 17 + merge(-5, 0, mod(w(j-1,j+2), 3) == 0) * m(i), 1000)
    end do
  end do
  s(3) = sum(w)
  s(4) = sum(w(2,:) * (/ (j, j = 1, 12) /))

  print '(4I10)', s
  if (all(s == want)) then
    print '(A)', 'OK'
  else
    print '(A,4I10)', 'expected ', want
  end if
end program skew_recovered_index
