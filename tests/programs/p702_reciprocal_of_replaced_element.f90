! Divisions by a value that no loop of the nest changes, where the value
! is an array element that scalar replacement keeps in a scalar: the
! reciprocal is made once, and only from the element's value.
subroutine setv(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine setv

program p702
  implicit none
  integer :: a(40), i, j, k, n, m
  real(8) :: t(5), want(5), c(40), x(8,8)
  call setv(n, 14)
  call setv(m, 1)
  do i = 1, 40
    a(i) = i - 30
    c(i) = 0.5d0 * i
  end do
  do j = 1, 8
    do i = 1, 8
      x(i,j) = i + 10*j
    end do
  end do
  t = 0.0d0
  ! an element no loop indexes
  do i = m+2, 40
    do j = 1, n-11
      t(1) = t(1) + 1.0d0 / (abs(real(a(34), 8)) + 3.0d0)
    end do
  end do
  ! the same element beside one that only the inner loop leaves alone
  do i = m, 8
    do j = 1, n-6
      t(2) = t(2) + x(j,i) / (c(i) + real(a(2), 8))
    end do
  end do
  ! three loops
  do k = 1, 3
    do i = m, 8
      do j = 1, n-10
        t(3) = t(3) + x(j,i) / (2.0d0 * a(5) + 1.0d0)
      end do
    end do
  end do
  ! the element is written after the nest: the nest reads its old value
  do i = 1, n
    do j = 1, 3
      t(4) = t(4) + real(i*j, 8) / c(7)
    end do
  end do
  c(7) = 0.0d0
  ! the outer loop runs no trip
  do i = n, m
    do j = 1, n
      t(5) = t(5) + 1.0d0 / c(7)
    end do
  end do
  print '(5F14.6)', t
  want = (/ 38.0d0 * 3.0d0 / 7.0d0, 0.0d0, 0.0d0, 180.0d0, 0.0d0 /)
  ! the sums of the second and third nests, term by term
  do i = m, 8
    do j = 1, n-6
      want(2) = want(2) + x(j,i) / (0.5d0 * i - 28.0d0)
    end do
  end do
  want(3) = 3.0d0 * sum(x(1:n-10, m:8)) / (-49.0d0)
  if (all(abs(t - want) <= 1.0d-9 * max(1.0d0, abs(want)))) then
    print '(A)', 'OK'
  else
    print '(5F14.6)', want
    print '(A)', 'FAIL'
  end if
end program p702
