! Pointer components of elements of arrays of structures, a(k)%m (an
! array) and a(k)%p (a scalar), with constant and variable k: ALLOCATE,
! DEALLOCATE, NULLIFY, ASSOCIATED with and without a target (another
! element's pointer component too) and pointer assignment, in the main
! program, through an explicit-shape dummy array of structures and through
! an assumed-shape one.  Each element holds its own descriptor: an element
! other than the first must never read or change the first one's.
module mt
  type s
    integer :: tag
    integer, pointer :: m(:)
    integer, pointer :: p
  end type
contains
  subroutine work(d, n)
    integer :: n
    type(s) :: d(n)
    integer, target :: t(4), x
    integer :: k
    t = (/ 5, 6, 7, 8 /)
    x = 42
    do k = 1, n
      nullify(d(k)%m, d(k)%p)
    end do
    print *, 'dummy nullified', (associated(d(k)%m), associated(d(k)%p), k = 1, n)
    do k = 1, n
      allocate(d(k)%m(k), d(k)%p)
      d(k)%m = 10 * k
      d(k)%p = k
    end do
    print *, 'dummy allocated', (sum(d(k)%m), d(k)%p, associated(d(k)%m), k = 1, n)
    do k = 1, n
      deallocate(d(k)%m, d(k)%p)
    end do
    print *, 'dummy deallocated', (associated(d(k)%m), associated(d(k)%p), k = 1, n)
    d(2)%m => t
    d(3)%p => x
    print *, 'dummy const', associated(d(2)%m, t), associated(d(3)%p, x), associated(d(1)%m), d(2)%m, d(3)%p
    do k = 1, n
      d(k)%m => t(k:)
      d(k)%p => t(k)
    end do
    print *, 'dummy var', (size(d(k)%m), d(k)%p, associated(d(k)%m, t(k:)), associated(d(k)%p, t(k)), k = 1, n)
    nullify(d(2)%m, d(3)%p)
    print *, 'dummy null', associated(d(1)%m), associated(d(2)%m), associated(d(3)%m), &
             associated(d(2)%p), associated(d(3)%p)
    allocate(d(3)%m(2), d(2)%p)
    d(3)%m = (/ 1, 2 /)
    d(2)%p = 9
    print *, 'dummy const alloc', d(3)%m, d(2)%p, associated(d(3)%m), associated(d(2)%p)
    deallocate(d(3)%m, d(2)%p)
    print *, 'dummy const dealloc', associated(d(3)%m), associated(d(2)%p), d(1)%tag, d(2)%tag, d(3)%tag
  end subroutine
  subroutine assumed(d)
    type(s) :: d(:)
    integer :: k
    do k = 1, size(d)
      allocate(d(k)%m(k + 1), d(k)%p)
      d(k)%m = k
      d(k)%p = -k
    end do
    print *, 'assumed shape', (sum(d(k)%m), d(k)%p, k = 1, size(d))
    do k = size(d), 1, -1
      deallocate(d(k)%p, d(k)%m)
    end do
    print *, 'assumed shape gone', (associated(d(k)%m), associated(d(k)%p), k = 1, size(d))
  end subroutine
end module

program t
  use mt
  type(s) :: a(3), b(4)
  integer, target :: v(3), y, z
  integer :: k, i
  v = (/ 1, 2, 3 /)
  y = 7
  z = 8
  do k = 1, 3
    a(k)%tag = 100 + k
    b(k)%tag = 200 + k
  end do
  b(4)%tag = 204
  do k = 1, 3
    allocate(a(k)%m(k), a(k)%p)
    a(k)%m = k
    a(k)%p = k * k
  end do
  do k = 1, 3
    print *, sum(a(k)%m), a(k)%p, associated(a(k)%m), associated(a(k)%p)
    deallocate(a(k)%m)
    deallocate(a(k)%p)
  end do
  print *, 'gone', (associated(a(k)%m), associated(a(k)%p), k = 1, 3)
  allocate(a(2)%m(5), a(3)%p)
  a(2)%m = 2
  a(3)%p = 3
  print *, 'const', sum(a(2)%m), a(3)%p, associated(a(2)%m), associated(a(3)%p)
  deallocate(a(2)%m, a(3)%p)
  print *, 'const gone', associated(a(2)%m), associated(a(3)%p)
  a(3)%m => v
  a(2)%p => y
  print *, 'assoc', associated(a(3)%m, v), associated(a(2)%p, y), associated(a(2)%p, z), a(3)%m, a(2)%p
  do k = 1, 3
    a(k)%m => v(k:3)
    a(k)%p => v(k)
  end do
  print *, 'var assoc', (size(a(k)%m), a(k)%p, associated(a(k)%m, v(k:3)), associated(a(k)%p, v(k)), k = 1, 3)
  a(1)%m => a(3)%m
  a(3)%p => a(1)%p
  print *, 'ptr to ptr', a(1)%m, a(3)%p, associated(a(1)%m, a(3)%m), associated(a(3)%p, a(1)%p)
  do k = 1, 3
    nullify(a(k)%m)
  end do
  nullify(a(2)%p)
  print *, 'nullified', (associated(a(k)%m), associated(a(k)%p), k = 1, 3)
  print *, (a(k)%tag, k = 1, 3)
  call work(a, 3)
  call assumed(b)
  print *, (b(k)%tag, k = 1, 4)
  i = 2
  allocate(b(i+1)%m(3))
  b(i+1)%m = (/ 4, 5, 6 /)
  print *, 'expr', b(i+1)%m, associated(b(3)%m), associated(b(i)%m)
  deallocate(b(3)%m)
  print *, 'expr gone', associated(b(i+1)%m)
  print '(a)', 'OK'
end
