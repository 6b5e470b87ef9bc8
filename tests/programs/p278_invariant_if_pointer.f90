! IF statements in loops whose conditions read storage that the loop
! changes under another name, through a pointer: the condition is not
! invariant, so the IF stays inside the loop.
integer function f1(x)
  integer :: x
  f1 = 50 + x
end function

program invariant_if_pointer
  implicit none
  integer, target :: t1, ta(10)
  integer, pointer :: p1, pa(:)
  integer :: i1, j1, j2, k, f1
  ! The condition reads the target through the pointer; the loop stores
  ! into the array itself.
  ta = (/ (3 * j1, j1 = 1, 10) /)
  pa => ta(1:5)
  i1 = 15
  do j1 = 10, 2, -1
    if (48 < maxval(pa)) then
      i1 = i1 - 3
    end if
    do j2 = 4, 10, 3
      ta(j2) = f1(j2)
    end do
  end do
  print '(i6)', i1
  ! The condition reads the array; the loop stores through the pointer.
  ta = (/ (3 * j1, j1 = 1, 10) /)
  i1 = 15
  do j1 = 10, 2, -1
    if (48 < maxval(ta)) then
      i1 = i1 - 3
    end if
    do j2 = 3, 5
      pa(j2) = f1(j2)
    end do
  end do
  print '(i6)', i1
  ! A scalar target, stored through a scalar pointer.
  t1 = 1
  p1 => t1
  k = 0
  do j2 = 3, 7, 2
    p1 = f1(j2)
    if (t1 > 5) k = k + 1
  end do
  print '(2i6)', t1, k
  ! A condition that the loop does not change may still leave it.
  k = 0
  do j2 = 1, 4
    if (t1 > 5) then
      k = k + j2
    else
      k = k - j2
    end if
    ta(j2) = k
  end do
  print '(5i6)', k, ta(1:4)
  print '(a)', 'OK'
end program
