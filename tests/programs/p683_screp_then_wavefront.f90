! An element kept in a scalar across the inner loop of a skewed nest, in
! a nest that the parallel pass would then run as a wavefront: the
! wavefront makes the inner loop the one the element varies with, so the
! nest keeps the loops that scalar replacement chose.
program screp_then_wavefront
  implicit none
  integer :: a(-60:120,-60:120), b(-60:120,-60:120), i, j
  integer :: s(2)
  integer, parameter :: want(2) = (/ -186695, -91 /)

  call fill
  do j = 1, 39, 2
    do i = 2, 6
      a(j+1,i+1) = mod(a(j+2,2) + a(8,i-1) + b(i-3,j+1), 1000)
    end do
  end do
  s(1) = sum(a)
  s(2) = sum(a(1:9,1:9) * b(1:9,1:9))

  print '(2I10)', s
  if (all(s == want)) then
    print '(A)', 'OK'
  else
    print '(A,2I10)', 'expected', want
  end if
contains
  subroutine fill
    integer :: p, q
    do q = -60, 120
      do p = -60, 120
        a(p,q) = mod(p*7 + q*3 + 5, 23) - 11
        b(p,q) = mod(p*5 + q*11 + 2, 19) - 9
      end do
    end do
  end subroutine fill
end program screp_then_wavefront
