! Pointer components of elements of an array of structures: each element
! keeps its own descriptor, so ALLOCATE, NULLIFY, ASSOCIATED, SIZE and the
! elements of t(i)%p work on element i alone.
program p36_aosptr
  implicit none
  type cell
    integer, pointer :: p(:)
  end type
  type(cell) :: t(3)
  integer :: i, j, bad
  bad = 0
  do i = 1, 3
    nullify(t(i)%p)
  end do
  print *, associated(t(1)%p), associated(t(2)%p), associated(t(3)%p)
  i = 2
  allocate(t(i)%p(5))
  print *, associated(t(1)%p), associated(t(2)%p), associated(t(3)%p)
  allocate(t(1)%p(2))
  allocate(t(3)%p(7))
  print *, size(t(1)%p), size(t(2)%p), size(t(3)%p)
  do i = 1, 3
    do j = 1, size(t(i)%p)
      t(i)%p(j) = 10*i + j
    end do
  end do
  do i = 1, 3
    print *, (t(i)%p(j), j = 1, size(t(i)%p))
    if (t(i)%p(size(t(i)%p)) /= 10*i + size(t(i)%p)) bad = bad + 1
  end do
  if (size(t(1)%p) /= 2 .or. size(t(2)%p) /= 5 .or. size(t(3)%p) /= 7) bad = bad + 1
  if (.not. (associated(t(1)%p) .and. associated(t(2)%p) .and. associated(t(3)%p))) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program
