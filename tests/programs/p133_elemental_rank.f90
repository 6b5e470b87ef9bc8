! Elemental intrinsics whose result takes an argument's type (MERGE) have
! the rank of their argument of the largest rank, not of the first one:
! MERGE(1, K, M) is an array, as an I/O item, an actual argument, in an
! expression, a concatenation and under SIZE and SUM.
program p133_elemental_rank
  logical :: m(3)
  integer k(3), j(3), bad
  character(len=3) :: b(3)
  real x(3)
  m = (/ .true., .false., .true. /)
  k = 3
  b = (/ 'xyz', 'uvw', 'rst' /)
  x = (/ 1.5, -2.5, 3.5 /)
  print *, merge(1, k, m), size(merge(1, k, m)), size(merge(1, 2, m))
  print *, merge(1, k, m) + 1
  print '(3a5)', merge('ijk', b, m) // '|'
  print '(3a4)', merge('ijk', b, m)
  call sub(merge(1, k, m))
  j = merge(7, 8, m)
  print *, j, sum(merge(1, k, m))
  print *, merge(5.0, x, m), sign(1.0, x), max(1, k)
  bad = 0
  if (any(merge(1, k, m) /= (/ 1, 3, 1 /)) .or. size(merge(1, 2, m)) /= 3) bad = bad + 1
  if (any(merge('ijk', b, m) // '|' /= (/ 'ijk|', 'uvw|', 'ijk|' /))) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine sub(z)
    integer z(:)
    print *, z
  end subroutine
end program
