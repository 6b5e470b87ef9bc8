! Adjacent DO loops over the same bounds: loops whose fusion keeps every
! dependence run fused; a read of A(I+1) after the loop that sets A, a
! fuse barrier, different bounds, a scalar whose final value the second
! loop reads, I/O in both loops and a call of a printing routine keep the
! loops apart.  Every result is checked against its closed form.
program fusion
  implicit none
  integer, parameter :: n = 8
  integer :: i, m, bad
  real :: a(n), b(n), c(n), d(n), e(n), t
  bad = 0
  m = n - 2
  do i = 1, n
    b(i) = i
    e(i) = 10 * i
  end do
  ! The second loop reads what the first writes at the same index.
  do i = 1, n
    a(i) = b(i) * 2
  end do
  do i = 1, n
    c(i) = a(i) + 1
  end do
  do i = 1, n
    if (c(i) /= 2 * i + 1) bad = bad + 1
  end do
  call check('same index', bad)
  ! A(I+1) is set by the first loop and read by the second.
  do i = 1, n - 1
    a(i) = b(i) * 3
  end do
  a(n) = -1
  do i = 1, n - 1
    c(i) = a(i + 1) + 1
  end do
  do i = 1, n - 2
    if (c(i) /= 3 * (i + 1) + 1) bad = bad + 1
  end do
  if (c(n - 1) /= 0) bad = bad + 1
  call check('next element', bad)
  ! A barrier between the loops.
  do i = 1, n
    a(i) = b(i) + 1
  end do
!zrq* trans(fusebarrier)
  do i = 1, n
    c(i) = a(i) * 3
  end do
  do i = 1, n
    if (c(i) /= 3 * (i + 1)) bad = bad + 1
  end do
  call check('barrier', bad)
  ! Different bounds.
  c = 0
  do i = 1, n
    a(i) = b(i) - 1
  end do
  do i = 1, m
    c(i) = a(i + 2) + 2
  end do
  do i = 1, m
    if (c(i) /= i + 3) bad = bad + 1
  end do
  call check('bounds', bad)
  ! A chain of three loops.
  do i = 1, n
    a(i) = b(i) + e(i)
  end do
  do i = 1, n
    c(i) = a(i) * 2
  end do
  do i = 1, n
    d(i) = c(i) - a(i)
  end do
  do i = 1, n
    if (d(i) /= 11 * i) bad = bad + 1
  end do
  call check('chain', bad)
  ! The second loop reads the scalar's final value.
  do i = 1, n
    t = b(i)
    a(i) = t
  end do
  do i = 1, n
    c(i) = t + a(i)
  end do
  do i = 1, n
    if (c(i) /= n + i) bad = bad + 1
  end do
  call check('scalar', bad)
  ! I/O in both loops, then a call of a printing routine.
  do i = 1, 2
    write (*, '(a,i2)') 'first ', i
  end do
  do i = 1, 2
    write (*, '(a,i2)') 'second ', i
  end do
  do i = 1, 2
    a(i) = i
  end do
  do i = 1, 2
    call show(i)
  end do
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine check(what, bad)
    character(*), intent(in) :: what
    integer, intent(in) :: bad
    if (bad /= 0) write (*, '(a,a)') 'wrong: ', what
  end subroutine
end program
subroutine show(i)
  integer i
  write (*, '(a,i2)') 'show ', i
end subroutine
