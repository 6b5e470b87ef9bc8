! WHERE masks that hold a transformational (MATMUL, CSHIFT, EOSHIFT,
! TRANSPOSE, SUM) or an array-valued function: computed before the
! masked assignments.
program p48_wheremask
  integer :: a(4), b(4), m(2,2)
  a = (/ 1, 5, 2, 7 /)
  b = 0
  where (a > sum(a) / size(a)) b = 1
  print *, b
  where (cshift(a, 1) > a) b = 2
  print *, b
  where (f(a) > 4)
    b = 3
  elsewhere
    b = 4
  end where
  print *, b
  m = reshape(a, (/ 2, 2 /))
  where (transpose(m) > m) m = 0
  print *, m
  where (eoshift(a, -1, 9) > a .and. (/ .true., .false., .true., .true. /)) b = a
  print *, b
  call two
  print '(a)', 'OK'
contains
  function f(x)
    integer :: x(:)
    integer :: f(size(x))
    f = x
  end function
  subroutine two
    real :: r(2,3), q(3,2)
    integer :: c(2,2)
    r = reshape((/ 1., 2., 3., 4., 5., 6. /), (/ 2, 3 /))
    q = transpose(r)
    c = 0
    where (matmul(r, q) > 30.0) c = 1
    print *, c
    where (matmul(r, q) > 40.0)
      c = 2
    elsewhere
      c = 3
    end where
    print *, c
    where (cshift(r(:, 1:2), 1, 1) > 2.0) c = 5
    print *, c
  end subroutine
end program
