! A scalar pointer that points at an element of a TARGET array while a
! loop writes and reads the array: every read through the pointer sees
! the element as the loop last stored it.
program pointer_into_target
  implicit none
  integer, target :: t1, ta(10), tb(6, 4)
  integer, pointer :: p1, p2
  integer :: j, i, n, s
  ta = (/ (3 * j, j = 1, 10) /)
  t1 = 40
  n = 2
  p1 => t1
  do j = 2, 10
    do i = 1, n
      ta(j) = min(j * 7, p1)
      p1 => ta(j)
    end do
  end do
  print '(10i4)', ta
  ! Writes through the pointer, reads of the array.
  tb = 1
  do j = 1, 4
    p2 => tb(3, j)
    do i = 1, 6
      tb(i, j) = tb(i, j) + i
      p2 = p2 * 2
    end do
  end do
  print '(6i4)', tb
  ! Reads only: the pointer sees the array as it stands.
  s = 0
  p2 => tb(6, 4)
  do j = 1, 4
    do i = 1, 6
      s = s + tb(i, j) * p2
    end do
  end do
  print '(i8)', s
  print '(a)', 'OK'
end program
