! Loops with IFs whose condition does not change in the loop (moved out
! above level 3, the loop copied for each outcome), one whose condition
! does, a loop left empty in one version (its index keeps the value the
! loop gives it, also for a loop of no trip), and two IFs with one
! condition in one loop, and IFs of one condition nested in each other
! (the inner one's outcome known in each version).
program invif
  implicit none
  integer, parameter :: n = 6
  real :: a(n), b(n)
  integer :: e(3, 2), sv(3), fails, i, j, k, total
  fails = 0
  call both(.true.)
  if (any(a /= (/ 1., 2., 3., 4., 5., 6. /)) .or. i /= n + 1) fails = fails + 1
  call both(.false.)
  if (any(a /= (/ -1., -2., -3., -4., -5., -6. /)) .or. any(b /= 2. * a)) fails = fails + 1
  ! Only a true branch: the false version of the loop is empty.
  do k = 1, 2
    call only_true(k == 1, n)
    if (k == 1 .and. (i /= n + 1 .or. a(n) /= 10.)) fails = fails + 1
    if (k == 2 .and. (i /= n + 1 .or. a(n) /= 10.)) fails = fails + 1
  end do
  call only_true(.false., 0)
  if (i /= 1) fails = fails + 1
  call only_true(.false., -3)
  if (i /= 1) fails = fails + 1
  ! The condition reads k, which the loop sets: it stays inside.
  sv = (/ -1, 0, 1 /)
  e = 1
  total = 0
  do j = 1, 2
    do i = 1, 3
      k = j + sv(i)
      if (k >= 1 .and. k <= 2) then
        total = total + e(i, j)
      else
        total = total + 100
      end if
    end do
  end do
  if (total /= 204) fails = fails + 1
  call nested(.true.)
  if (any(e(:, 1) /= 11)) fails = fails + 1
  call nested(.false.)
  if (any(e(:, 1) /= 40)) fails = fails + 1
  write (*, '(a, i4, 6f6.1)') 'invif', total, a
  if (fails == 0) then
    write (*, '(a)') 'OK'
  else
    write (*, '(a, i4)') 'FAILED', fails
  end if
contains
  subroutine both(f)
    logical, intent(in) :: f
    do i = 1, n
      if (f) then
        a(i) = i
      else
        a(i) = -i
      end if
      b(i) = 2 * a(i)
      if (f) b(i) = 2 * i
    end do
  end subroutine
  subroutine only_true(f, m)
    logical, intent(in) :: f
    integer, intent(in) :: m
    do i = 1, m
      if (f) then
        a(i) = 10
      end if
    end do
  end subroutine
  subroutine nested(f)
    logical, intent(in) :: f
    do i = 1, 3
      e(i, 1) = 0
      if (f) then
        e(i, 1) = 1
        if (f) then
          e(i, 1) = e(i, 1) + 10
        else
          e(i, 1) = e(i, 1) + 20
        end if
      else
        if (f) then
          e(i, 1) = e(i, 1) + 30
        else
          e(i, 1) = e(i, 1) + 40
        end if
      end if
    end do
  end subroutine
end program invif
