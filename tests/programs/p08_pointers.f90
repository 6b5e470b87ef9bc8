! Pointers and allocation: ALLOCATE/DEALLOCATE with STAT, ALLOCATED,
! pointer assignment to targets and sections, ASSOCIATED, NULLIFY, a
! linked list, zero-size arrays.
program pointers
  implicit none
  type node
    integer :: value
    type(node), pointer :: next
  end type node
  real, allocatable :: a(:), m(:, :)
  real, target :: t(10)
  real, pointer :: p(:), q
  integer, pointer :: ip
  type(node), pointer :: head, cur
  integer :: i, ist, n, fails
  fails = 0
  n = 5
  allocate (a(n), stat=ist)
  write (*, '(a,i3,l2)') 'allocate', ist, allocated(a)
  if (ist /= 0) fails = fails + 1
  a = (/ (real(i), i = 1, n) /)
  write (*, '(a,f8.2)') 'sum', sum(a)
  allocate (a(3), stat=ist)
  write (*, '(a,l2)') 'second allocate fails', ist /= 0
  if (ist == 0) fails = fails + 1
  deallocate (a)
  write (*, '(a,l2)') 'deallocated', allocated(a)
  allocate (m(2:3, 0:4))
  write (*, '(a,4i3)') 'bounds', lbound(m, 1), ubound(m, 1), lbound(m, 2), ubound(m, 2)
  deallocate (m)
  allocate (a(5:4))
  write (*, '(a,3i3)') 'zero size', size(a), lbound(a, 1), ubound(a, 1)
  deallocate (a)
  t = (/ (real(i), i = 1, 10) /)
  p => t(1:10:2)
  write (*, '(a,5f5.1)') 'section pointer', p
  write (*, '(a,2l2)') 'associated', associated(p), associated(p, t(1:10:2))
  p(2) = 30.0
  write (*, '(a,f6.1)') 'through pointer', t(3)
  if (t(3) /= 30.0) fails = fails + 1
  nullify (p)
  write (*, '(a,l2)') 'nullified', associated(p)
  q => t(10)
  q = q + 1.0
  write (*, '(a,f6.1)') 'scalar pointer', t(10)
  allocate (ip)
  ip = 7
  write (*, '(a,i3)') 'allocated scalar', ip
  deallocate (ip)
  nullify (head)
  do i = 1, 4
    allocate (cur)
    cur%value = i * i
    cur%next => head
    head => cur
  end do
  n = 0
  cur => head
  do while (associated(cur))
    n = n + cur%value
    cur => cur%next
  end do
  write (*, '(a,i4)') 'linked list', n
  if (n /= 30) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program pointers
