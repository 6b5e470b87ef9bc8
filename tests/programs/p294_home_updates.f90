! Integer variables that live in registers, changed between their uses:
! indexes stepped by hand inside loops, copies and swaps of one another,
! values read on both sides of an assignment to them.
program p294_home_updates
  integer :: r(6)
  call steps(r)
  print '(6i8)', r
  print '(a)', 'OK'
end program

subroutine steps(r)
  implicit none
  integer, intent(out) :: r(6)
  integer, parameter :: n = 12
  integer :: a(0:n), b(n)
  integer :: i, j, k, t, it
  a = 0
  b = 0
  ! i stepped inside the loop body, before and after its uses.
  i = 0
  do it = 1, n / 2
    i = i + 1
    a(i) = a(i - 1) + i
    i = i + 1
    a(i) = a(i - 1) * 2 - i
  end do
  print '(13i6)', a
  ! Counting down by hand, with a test of the counter in the loop.
  i = n
  j = 1
  do while (i > 0)
    b(j) = i * j - a(i)
    i = i - 2
    j = j + 1
    if (i == 4) i = i - 1
  end do
  print '(12i6)', b
  ! Copies and swaps of the counters: the old value of one still in use
  ! when the other is stored.
  i = 3
  j = 7
  k = 0
  do it = 1, 5
    t = i
    i = j
    j = t + i
    k = k + i - j
    a(mod(i, n) + 1) = a(mod(j, n) + 1) + k
  end do
  print '(3i6)', i, j, k
  print '(13i6)', a
  ! A value of i, then i changed, then the value used.
  i = 5
  j = i
  i = i * 3 + i - 1
  k = j - i
  j = -j
  i = i + j
  i = i - (i - 4)
  t = (i + 1) * (j - 1) - (k + 2) * 2
  r(1) = i
  r(2) = j
  r(3) = k
  r(4) = t
  ! The loop variable of an inner loop from the outer one's, both
  ! stepping the same array the other way.
  t = 0
  do i = n, 1, -3
    do j = i, 1, -1
      k = i - j + 1
      b(j) = b(j) + k
      t = t + b(k) * j
    end do
  end do
  r(5) = t
  r(6) = sum(b)
  print '(12i6)', b
  ! Bounds and steps that read the loop variable before it is set, and a
  ! loop whose bounds read a variable that its body changes.
  i = 3
  k = 0
  do i = i - 1, i * 3, i - 1
    k = k * 3 + i
  end do
  j = 4
  do i = j, j * 2 + 1
    j = j + i
    k = k + j
  end do
  print '(3i8)', i, j, k
end subroutine
