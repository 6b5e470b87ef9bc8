! Array elements that stay the same across a loop but share storage with
! an element the loop writes: through a pointer to a section of the
! array, or by a subscript that is only known at run time and may name
! the same element in the same trip.
program p247_screp_alias
  implicit none
  integer, target :: ta(10)
  integer, pointer :: pa(:)
  integer :: v(6), i, j, k, s, fails
  fails = 0
  ta = (/ (3 * i, i = 1, 10) /)
  pa => ta(1:5)
  k = 1
  s = 0
  do j = 10, 4, -1
    s = s + pa(k + 1) * 2
    ta(k + 1) = j
  end do
  print *, 'pointer', s, ta(2)
  if (s /= 12 + 2 * (10 + 9 + 8 + 7 + 6 + 5) .or. ta(2) /= 4) fails = fails + 1
  ! The pointer is pointed elsewhere in the loop before the read.
  do j = 9, 10, 2
    pa => ta(6:10)
    s = pa(4) + 1
  end do
  print *, 'repointed', s
  if (s /= ta(9) + 1) fails = fails + 1
  pa => ta(1:5)
  v = 0
  call stores(v, 1)
  print *, 'stores', v
  if (any(v /= (/ 32, 0, 0, 0, 0, 1 /))) fails = fails + 1
  v = 5
  call loads(v, 2, s)
  print *, 'loads', s, v
  if (s /= 5 + 4 + 4 + 4 .or. v(2) /= 4) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains
  ! The third store names the second's element; it must stay the last.
  subroutine stores(v, k)
    integer :: v(6), k, j, loc
    loc = k + 1
    do j = 8, 9, 3
      v(1) = 32
      v(6) = 12
      v(1 + mod(abs(k * 5), 6)) = 7 / (abs(j - loc) + 1)
    end do
  end subroutine
  ! The read of v(2) sees the store to v(k) of the same trip before it.
  subroutine loads(v, k, s)
    integer :: v(6), k, s, j
    s = v(2)
    do j = 1, 9, 4
      v(k) = 4
      s = s + v(2)
    end do
  end subroutine
end program
