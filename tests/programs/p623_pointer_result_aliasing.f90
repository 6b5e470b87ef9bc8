! P => F(...) where the function reads P's old target: through an actual
! argument (a module pointer, a pointer component, a dummy), as a module
! variable or as a variable of the host.  P takes its new target only
! after the function has returned.
module p623_lists
  implicit none
  type node
    integer :: value
    type(node), pointer :: next
  end type
  type(node), pointer :: head
  integer, pointer :: mp(:)
  character(len=3), pointer :: mc
  type box
    integer, pointer :: a(:)
  end type
  type(box) :: mb
contains
  function push(v, x)
    integer v
    type(node), pointer :: push, x
    allocate(push)
    push%value = v
    push%next => x
  end function push
  function push_head(v)
    integer v
    type(node), pointer :: push_head
    allocate(push_head)
    push_head%value = v
    push_head%next => head
  end function push_head
  function grow(x)
    integer, pointer :: grow(:), x(:)
    allocate(grow(size(x) + 1))
    grow(1:size(x)) = x
    grow(size(x) + 1) = size(x) * 10
  end function grow
  function grow_module()
    integer, pointer :: grow_module(:)
    allocate(grow_module(size(mp) + 1))
    grow_module(1:size(mp)) = mp
    grow_module(size(mp) + 1) = -1
  end function grow_module
  function shifted(c)
    character(len=3), pointer :: shifted, c
    allocate(shifted)
    shifted = c(2:3) // 'z'
  end function shifted
end module p623_lists

program p623
  use p623_lists
  implicit none
  type(node), pointer :: loc, q
  type(node) :: s
  type(node), target :: cells(2)
  type(box) :: lb
  integer :: bad
  bad = 0
  nullify(head)
  head => push(1, head)
  head => push(2, head)
  call check('module pointer as argument', head%value == 2 .and. head%next%value == 1 .and. &
             .not. associated(head%next%next))
  print *, head%value, head%next%value, associated(head%next%next)
  head => push_head(3)
  call check('module pointer read by name', head%value == 3 .and. head%next%value == 2)
  print *, head%value, head%next%value, head%next%next%value
  nullify(loc)
  loc => push_host(5)
  loc => push_host(6)
  call check('host pointer', loc%value == 6 .and. loc%next%value == 5 .and. .not. associated(loc%next%next))
  print *, loc%value, loc%next%value, associated(loc%next%next)
  call through_dummy(loc)
  call check('dummy pointer', loc%value == 7 .and. loc%next%value == 6 .and. loc%next%next%value == 5)
  print *, loc%value, loc%next%value, loc%next%next%value
  allocate(q)
  nullify(q%next)
  q%next => push(1, q%next)
  q%next => push(2, q%next)
  nullify(s%next)
  s%next => push(3, s%next)
  s%next => push(4, s%next)
  nullify(cells(2)%next)
  cells(2)%next => push(5, cells(2)%next)
  cells(2)%next => push(6, cells(2)%next)
  call check('components', q%next%value * 10 + q%next%next%value == 21 .and. &
             s%next%value * 10 + s%next%next%value == 43 .and. &
             cells(2)%next%value * 10 + cells(2)%next%next%value == 65 .and. &
             .not. associated(cells(2)%next%next%next))
  print *, q%next%next%value, s%next%next%value, cells(2)%next%next%value
  allocate(mp(2))
  mp = (/ 1, 2 /)
  mp => grow(mp)
  call check('module array pointer', size(mp) == 3 .and. mp(3) == 20)
  mp => grow_module()
  call check('module array pointer read by name', size(mp) == 4 .and. mp(4) == -1 .and. mp(3) == 20)
  print *, mp
  allocate(mb%a(1), lb%a(2))
  mb%a = 5
  lb%a = 7
  mb%a => grow(mb%a)
  lb%a => grow(lb%a)
  call check('array components', all(mb%a == (/ 5, 10 /)) .and. all(lb%a == (/ 7, 7, 20 /)) .and. &
             ubound(lb%a, 1) == 3)
  print *, mb%a, lb%a
  allocate(mc)
  mc = 'abc'
  mc => shifted(mc)
  call check('character pointer', mc == 'bcz')
  print *, mc
  if (bad == 0) print '(a)', 'OK'
contains
  function push_host(v)
    integer v
    type(node), pointer :: push_host
    allocate(push_host)
    push_host%value = v
    push_host%next => loc
  end function push_host
  subroutine through_dummy(d)
    type(node), pointer :: d
    d => push(7, d)
  end subroutine through_dummy
  subroutine check(what, good)
    character(len=*) :: what
    logical :: good
    if (.not. good) then
      print *, 'wrong: ', what
      bad = bad + 1
    end if
  end subroutine check
end program p623
