! Array function results whose extents are SIZE of a dummy along a
! dimension passed at run time, used inside expressions (SUM, an
! element-wise sum, an I/O list) with explicit-shape, section,
! allocatable and assumed-shape actual arguments.
module m641
  implicit none
contains
  function ones(xx, i)
    real, intent(in) :: xx(:, :)
    integer, intent(in) :: i
    real :: ones(size(xx, i))
    ones = 1.0
  end function ones

  function counts(xx, i, j)
    integer, intent(in) :: xx(:, :, :)
    integer, intent(in) :: i, j
    integer :: counts(size(xx, i), size(xx, j))
    integer :: p, q
    do q = 1, size(xx, j)
      do p = 1, size(xx, i)
        counts(p, q) = 10 * p + q
      end do
    end do
  end function counts

  real function pass_on(y, k)
    real, intent(in) :: y(:, :)
    integer, intent(in) :: k
    pass_on = sum(ones(y, k)) + sum(ones(y, 3 - k))
  end function pass_on
end module m641

program p641
  use m641
  implicit none
  real :: z(2, 3)
  real, allocatable :: za(:, :)
  integer :: c(2, 4, 5), k, kk(3), tot(4)
  integer :: got(10), want(10)
  z = 0
  c = 0
  allocate(za(4, 7))
  k = 2
  kk = (/ 1, 3, 2 /)
  got(1) = nint(sum(ones(z, k)))
  got(2) = nint(sum(ones(z, k - 1)))
  got(3) = nint(sum(ones(z(:, 2:3), kk(3))))
  got(4) = nint(sum(ones(za, k)))
  got(5) = nint(pass_on(za, 1))
  got(6) = sum(counts(c, kk(1), kk(2)))
  got(7) = size(counts(c, kk(2), kk(3)))
  tot = 0
  tot(1:size(z, k)) = nint(ones(z, k) + 2.0)
  got(8) = sum(tot)
  got(9) = maxval(counts(c, 3, k))
  got(10) = nint(sum(ones(z, k) * 4.0))
  print '(10I5)', got
  print '(2F5.1)', ones(z, k - 1)
  want = (/ 3, 2, 2, 7, 11, 180, 20, 9, 54, 12 /)
  if (all(got == want)) then
    print '(A)', 'OK'
  else
    print '(A)', 'FAIL'
  end if
end program p641
