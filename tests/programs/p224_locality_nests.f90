! Loop nests the locality pass may reorder or tile, and nests it must
! leave in order: a matrix multiply written I/J/K, a triangular update, a
! counter carried across both loops, a running sum whose order shows in
! the last bits, loops that step by more than one, and a padded local
! array read back element by element.
module nests
  implicit none
contains
  subroutine matmul_ijk(n, a, b, c)
    integer, intent(in) :: n
    real(8), intent(in) :: a(n,n), b(n,n)
    real(8), intent(out) :: c(n,n)
    integer :: i, j, k
    c = 0
    do i = 1, n
      do j = 1, n
        do k = 1, n
          c(i,j) = c(i,j) + a(i,k) * b(k,j)
        end do
      end do
    end do
  end subroutine

  real(8) function padded_sum()
    real(8) :: w(1024,40)
    integer :: i, j
    do j = 1, 40
      do i = 1, 1024
        w(i,j) = i * 0.5d0 + j
      end do
    end do
    do j = 2, 40
      do i = 1, 1024
        w(i,j) = w(i,j) + w(i,j-1)
      end do
    end do
    padded_sum = w(1024,40) + w(1,1) + w(512,20)
  end function
end module

program p224_locality_nests
  use nests
  implicit none
  integer, parameter :: n = 120
  real(8) :: a(n,n), b(n,n), c(n,n), t(n,n), s
  real :: x(300,300), r
  integer :: i, j, m, idx(n,n), fails
  fails = 0
  do j = 1, n
    do i = 1, n
      a(i,j) = mod(i + 2*j, 7) - 3
      b(i,j) = mod(3*i - j + 3*n, 5) - 2
    end do
  end do
  call matmul_ijk(n, a, b, c)
  print '(a,3f12.1)', 'matmul', sum(c), c(1,n), c(n,1)
  if (any(abs(c - matmul(a, b)) > 0)) fails = fails + 1

  t = 1
  do j = 2, n
    do i = 2, j
      t(i,j) = t(i-1,j) + t(i,j-1)
    end do
  end do
  print '(a,2es16.8)', 'triangular', t(n,n), t(n/2,n)

  m = 0
  do i = 1, n
    do j = 1, n
      m = m + 1
      idx(i,j) = m
    end do
  end do
  print '(a,3i8)', 'counter', idx(1,2), idx(2,1), idx(n,n)
  if (idx(1,2) /= 2 .or. idx(2,1) /= n + 1 .or. idx(n,n) /= n*n) fails = fails + 1

  do j = 1, 300
    do i = 1, 300
      x(i,j) = 1.0 / (i + 3*j)
    end do
  end do
  r = 0
  ! At -O a REAL sum recognised as a reduction may be split into partial
  ! sums; kept whole, its bits show that the loops ran in their order.
!zrq* trans(noreduction)
  do i = 1, 300
    do j = 1, 300
      r = r + x(i,j)
    end do
  end do
  print '(a,z9)', 'sum bits', r

  x = 0
  do j = 1, 300, 7
    do i = 2, 300, 11
      x(i,j) = i - j
    end do
  end do
  print '(a,f10.1,i6)', 'strided', sum(x), count(x /= 0)
  if (count(x /= 0) /= 1200) fails = fails + 1

  s = padded_sum()
  print '(a,f12.2)', 'padded', s
  if (s /= 26631.5d0) fails = fails + 1
  if (fails == 0) print '(a)', 'OK'
end program
