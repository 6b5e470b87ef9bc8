! Subscripts that use the value a counted inner loop leaves: the
! induction-variable analysis gives such a value a form over the outer
! loops (the inner counter at its last value), and loops that run no
! trip, or may run none, keep the value from before them.
program p302
  call run(0, 6)
  print '(A)', 'OK'
end program

subroutine run(m, n)
  implicit none
  integer :: m, n
  integer :: a(60), b(60), c(40), d(40), e(40)
  integer :: i, j, l, k
  a = 0
  k = 0
  do i = 1, 5
    do j = 1, 10
      k = k + 1
    end do
    a(k) = a(k) + i
  end do
  print '(5I3)', a(10:50:10)
  ! An inner loop whose trip count is zero at run time.
  b = 0
  k = 1
  do i = 1, n
    do j = 1, m
      k = k + 2
    end do
    b(k + i) = b(k + i) + i
  end do
  print '(12I3)', b(1:12)
  ! Two loops deep, and a stepped inner loop.
  c = 0
  k = 0
  do i = 1, 4
    do j = 1, 3
      do l = 1, 2
        k = k + 1
      end do
    end do
    c(k) = i
    do j = 1, 9, 4
      k = k - 1
    end do
    c(k) = c(k) + 10 * i
  end do
  print '(20I3)', c(1:20)
  ! The last value of a linear function of the inner counter.
  d = 0
  do i = 1, 4
    do j = 1, 5
      k = 2 * j + i
    end do
    d(k) = d(k) + 1
  end do
  print '(20I2)', d(1:20)
  ! The same after a loop that may run no trip (n - 6 trips).
  e = 0
  k = 3
  do i = 1, 3
    do j = 1, n - 6
      k = 2 * j
    end do
    e(k + i) = e(k + i) + i
  end do
  print '(10I2)', e(1:10)
end subroutine
