! Constants in the arguments of procedures and intrinsics: IABS, ISIGN and
! MOD of constants (negative operands too) fold; a constant variable passed
! to a subroutine that changes it is no longer that constant afterwards;
! constant expressions passed to procedures and functions; constant DIM,
! SHIFT and NCOPIES through variables in CSHIFT, EOSHIFT, SPREAD, SUM,
! MAXVAL and SIZE.
module p197m
contains
  subroutine inc(k)
    integer :: k
    k = k + 10
  end subroutine
  subroutine show(tag, k)
    character(len=*) :: tag
    integer :: k
    print *, tag, k
  end subroutine
  integer function twice(k)
    integer :: k
    twice = 2 * k
  end function
end module
program p197_const_args
  use p197m
  implicit none
  integer :: i, j, k, n, s, a(5), m(3,4), r(5)
  i = -7
  j = 3
  print *, 'fold', mod(i, j), mod(-i, j), isign(j, i), isign(i, j), abs(i), mod(i, -j)
  k = 4
  call inc(k)
  print *, 'after inc', k, k + 1
  call show('expr', k * 2 + 1)
  call show('var', k)
  print *, 'func', twice(k + 1), twice(j)
  a = (/ 1, 2, 3, 4, 5 /)
  s = -2
  n = 2
  r = cshift(a, s)
  print *, 'cshift', r, cshift(a, n + 1)
  print *, 'eoshift', eoshift(a, n), eoshift(a, s, 9)
  m = reshape((/ (i, i = 1, 12) /), (/ 3, 4 /))
  print *, 'sum', sum(m, n), sum(m, n - 1)
  print *, 'maxval', maxval(m, n), size(m, n), size(m, n - 1)
  print *, 'spread', spread(a(1:2), n, 3)
  print *, 'spread1', spread(a(1:2), n - 1, 3)
  print '(a)', 'OK'
end program
