! A pointer to a structure (or a pointer component that is one) given to a
! plain structure dummy or to a POINTER dummy passes no descriptor of its
! own, so that the descriptors of the assumed-shape dummies after it stay
! in their places.
module p622_procs
  implicit none
  type node
    integer :: x
    type(node), pointer :: left
  end type
contains
  subroutine inner(p, a)
    type(node) :: p
    integer :: a(:)
    a(1) = p%x
    a(2) = size(a)
  end subroutine inner
  subroutine outer(p, a)
    type(node), pointer :: p
    integer :: a(:)
    call inner(p%left, a)
  end subroutine outer
  subroutine two_pointers(p, a, q)
    type(node), pointer :: p, q
    integer :: a(:)
    a(1) = p%x + q%x + size(a)
  end subroutine two_pointers
  subroutine between(a, p, b)
    integer :: a(:), b(:,:)
    type(node) :: p
    a(1) = p%x + size(b, 1) * 10 + size(b, 2) * 100
  end subroutine between
end module p622_procs

subroutine p622_external(p, a)
  use p622_procs, only: node
  implicit none
  type(node) :: p
  integer :: a(:)
  a(size(a)) = p%x * 1000
end subroutine p622_external

program p622
  use p622_procs
  implicit none
  interface
    subroutine p622_external(p, a)
      use p622_procs, only: node
      type(node) :: p
      integer :: a(:)
    end subroutine p622_external
  end interface
  type(node), pointer :: r, t
  type(node), target :: held
  integer :: x(2), y(3), z(2, 4)
  integer :: bad
  bad = 0
  x = 0
  allocate(r)
  r%x = 1
  call inner(r, x)
  call check('pointer then assumed shape', x(1) == 1 .and. x(2) == 2)
  print *, x
  allocate(r%left)
  r%left%x = 2
  x = 0
  call outer(r, x)
  call check('component passed on', x(1) == 2 .and. x(2) == 2)
  print *, x
  held%x = 30
  t => held
  y = 0
  call two_pointers(r, y, t)
  call check('pointer dummies around', y(1) == 34)
  print *, y(1)
  call between(y, r%left, z)
  call check('between two arrays', y(1) == 422)
  print *, y(1)
  call between(y(2:3), t, z(:, 2:3))
  call check('sections around', y(2) == 250)
  print *, y(2)
  call p622_external(r%left, y)
  call check('external procedure', y(3) == 2000)
  print *, y(3)
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine check(what, good)
    character(len=*) :: what
    logical :: good
    if (.not. good) then
      print *, 'wrong: ', what
      bad = bad + 1
    end if
  end subroutine check
end program p622
