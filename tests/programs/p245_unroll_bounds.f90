! Loops whose final value reads what the loop itself changes: the index
! as its own bound, a variable the body assigns, an array element the
! body writes.  The trip count is fixed when the loop starts, whatever
! the body does to the bound afterwards.
program p245_unroll_bounds
  implicit none
  integer :: i, j, k, m(3), s, t, fails
  real :: a(20)
  fails = 0
  call setup(a, k, m)
  i = 3
  j = 0
  do i = i, 5
    j = j + i
  end do
  do i = 3, i
    j = j + i
  end do
  print *, 'own index', i, j
  if (i /= 7 .or. j /= 30) fails = fails + 1
  s = 0
  do i = 1, k
    s = s + int(a(i))
    k = 3
  end do
  print *, 'assigned bound', i, s, k
  if (i /= 11 .or. s /= 55) fails = fails + 1
  t = 0
  do i = 1, m(1)
    t = t + i * int(a(i))
    m(1) = 2
  end do
  print *, 'element bound', i, t, m(1)
  if (i /= 12 .or. t /= 506) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains
  subroutine setup(a, k, m)
    real :: a(:)
    integer :: k, m(3), n
    do n = 1, size(a)
      a(n) = n
    end do
    k = 10
    m = (/ 11, 17, 2 /)
  end subroutine
end program
