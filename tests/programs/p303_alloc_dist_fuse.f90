! Loops over allocatable arrays, distributed and fused by the loop
! transformer as loops over explicit-shape arrays are; the results stay
! those of the source order.
program p303
  implicit none
  call run(8)
  print '(A)', 'OK'
end program

subroutine run(n)
  implicit none
  integer :: n, i
  real, allocatable :: a(:), b(:), c(:), d(:), e(:)
  real, allocatable, target :: t(:)
  real, pointer :: p(:)
  allocate(a(n), b(n), c(n), d(n), e(n), t(n))
  do i = 1, n
    b(i) = i
    d(i) = 10 * i
  end do
  ! Two independent statements: one loop each.
  do i = 1, n
    a(i) = b(i) + 1
    c(i) = d(i) * 2
  end do
  print '(8F6.0)', a
  print '(8F6.0)', c
  ! A statement that reads what a later one wrote in the trip before.
  a(1) = 0
  do i = 2, n
    e(i) = a(i - 1) + 1
    a(i) = b(i) * 3
  end do
  print '(8F6.0)', e(2:n)
  ! Adjacent loops of the same bounds, the second reading the first.
  do i = 1, n
    c(i) = b(i) * 2
  end do
  do i = 1, n
    e(i) = c(i) + a(i)
  end do
  print '(8F6.0)', e
  ! A read one element ahead keeps the loops apart.
  do i = 1, n
    c(i) = b(i) - 1
  end do
  do i = 1, n - 1
    e(i) = c(i + 1)
  end do
  print '(7F6.0)', e(1:n-1)
  ! A pointer to a TARGET allocatable array writes what the loop reads.
  t = 1
  p => t
  do i = 2, n
    p(i) = t(i - 1) + p(i)
    e(i) = t(i)
  end do
  print '(7F6.0)', e(2:n)
end subroutine
