! Pointer components of the elements of an array of structures that is
! module data, used from another unit: each element's descriptor is its
! own, also where the array is not the first variable of the module.
module p550_data
  type cell
    real :: x
    integer, pointer :: m(:)
    real, pointer :: r
  end type
  integer :: before(5) = 7
  type(cell), save :: g(3)
  type(cell), save :: h(2)
end module

module p550b_data
  type first
    integer, pointer :: p(:)
    real :: y
  end type
  type(first), save :: f(3)
  integer :: after(3) = 1
end module
subroutine p550b_take(q, n)
  integer, pointer :: q(:)
  integer :: n
  allocate(q(n))
  q = n
end subroutine
subroutine p550_show(v, n)
  integer :: n, v(n)
  print '(a,i2,a,10i3)', 'show', n, ':', v
end subroutine

program p550
  use p550_data
  use p550b_data
  interface
    subroutine p550b_take(q, n)
      integer, pointer :: q(:)
      integer :: n
    end subroutine
  end interface
  integer :: i
  integer, target :: t(4) = (/ 4, 3, 2, 1 /)
  real, target :: rv = 2.5
  do i = 1, 3
    allocate(g(i)%m(i + 1))
    g(i)%m = i
    g(i)%x = real(i)
  end do
  print '(3i4)', (sum(g(i)%m), i = 1, 3)
  print '(3i4)', (size(g(i)%m), i = 1, 3)
  print '(3i4)', (ubound(g(i)%m, 1), i = 1, 3)
  print '(3l2)', (associated(g(i)%m), i = 1, 3)
  call p550_show(g(2)%m, size(g(2)%m))
  deallocate(g(2)%m)
  print '(3l2)', (associated(g(i)%m), i = 1, 3)
  g(2)%m => t(2:4)
  print '(3i4)', (sum(g(i)%m), i = 1, 3)
  print '(l2)', associated(g(2)%m, t(2:4))
  nullify(g(3)%m)
  print '(3l2)', (associated(g(i)%m), i = 1, 3)
  allocate(h(2)%m(3))
  h(2)%m = (/ 5, 6, 7 /)
  nullify(h(1)%m)
  print '(2l2,i4)', associated(h(1)%m), associated(h(2)%m), sum(h(2)%m)
  h(1)%r => rv
  allocate(h(2)%r)
  h(2)%r = 1.5
  print '(2f6.2)', h(1)%r, h(2)%r
  print '(5i2,3f5.1)', before, (g(i)%x, i = 1, 3)
  do i = 1, 3
    call p550b_take(f(i)%p, i + 1)
    f(i)%y = i * 0.5
  end do
  print '(3i4)', (sum(f(i)%p), i = 1, 3)
  deallocate(f(2)%p)
  print '(3l2)', (associated(f(i)%p), i = 1, 3)
  print '(3f5.1,3i2)', (f(i)%y, i = 1, 3), after
  print '(a)', 'OK'
end program
