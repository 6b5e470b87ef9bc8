! WHERE and array assignment over allocatable, pointer and assumed-shape
! arrays with lower bounds other than 1, with sections and zero-size
! arrays; bounds used in subscripts and elsewhere.
module where_forms
  implicit none
contains
  subroutine masked(a, b, c)
    real, intent(in) :: a(:), b(:)
    real, intent(inout) :: c(:)
    where (a > 2.0)
      c = a - b
    elsewhere
      c = a + b * 0.5
    end where
  end subroutine

  integer function first_last(v)
    integer, intent(in) :: v(:)
    first_last = v(lbound(v, 1)) * 100 + v(ubound(v, 1))
  end function
end module

program p61_where_forms
  use where_forms
  implicit none
  real, allocatable :: a(:), b(:), c(:), m(:,:)
  real, pointer :: p(:)
  integer, allocatable :: z(:), k(:)
  real, target :: t(-3:6)
  integer :: i, j

  allocate(a(-2:7), b(10), c(0:9))
  a = (/ (real(i), i = 1, 10) /)
  b = 1.0
  c = 0.0
  where (a > 4.0)
    c = a * 2.0 - b
  elsewhere
    c = -a
  end where
  print '(10f6.1)', c
  call masked(a, b, c)
  print '(10f6.1)', c
  ! The mask reads what the first assignment writes.
  where (c(9:0:-1) > 3.0) c = 0.0
  print '(10f6.1)', c
  ! A mask of one array and assignments to another of other bounds.
  where (a(-2:6) < 5.0) b(2:10) = a(-1:7)
  print '(10f6.1)', b

  t = (/ (real(i), i = -3, 6) /)
  p => t(-2:6:2)
  where (p > 0.0)
    p = p * 10.0
  elsewhere
    p = 99.0
  end where
  print '(10f6.1)', t
  print *, lbound(p, 1), ubound(p, 1), p(lbound(p, 1)), p(ubound(p, 1))

  allocate(m(0:2, 5:7))
  m = reshape((/ (real(i), i = 1, 9) /), (/ 3, 3 /))
  where (m > 4.0) m = m(2:0:-1, :) + 100.0
  print '(9f7.1)', m
  print *, m(lbound(m, 1), lbound(m, 2)), m(ubound(m, 1), ubound(m, 2))

  allocate(z(5:4), k(4:8))
  k = (/ (i * i, i = 4, 8) /)
  print *, size(z), lbound(z, 1), ubound(z, 1), lbound(k, 1), ubound(k, 1)
  z = k(8:5)
  where (z > 0) z = 1
  print *, first_last(k), k(lbound(k, 1) + 1), k(ubound(k, 1) - 1)
  j = 0
  do i = lbound(k, 1), ubound(k, 1)
    j = j + k(i)
  end do
  print *, j, sum(k(lbound(k, 1):ubound(k, 1)))
  print '(a)', 'OK'
end program
