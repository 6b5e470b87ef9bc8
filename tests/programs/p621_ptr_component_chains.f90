! Fields of a structure that a pointer component of a variable points to
! (a%left%n, a%left%v(i)): each is read at its own offset in the target,
! also the fields of the descriptor of a pointer component of that target,
! which ALLOCATE and the subscripts read through the first pointer.
program p621
  implicit none
  type pair
    integer :: x, y
  end type
  type node
    integer :: m
    type(pair) :: s
    integer :: n
    integer, pointer :: v(:)
    real, pointer :: r
    character(len=5), pointer :: c(:)
  end type
  type holder
    integer :: k
    type(node), pointer :: left
  end type
  type(holder) :: a
  type(node), pointer :: q
  real, target :: rt
  integer, target :: it(5) = (/ 1, 2, 3, 4, 5 /)
  integer :: bad, j
  bad = 0
  allocate(a%left, q)
  a%left%m = 3
  a%left%s%x = 5
  a%left%s%y = 7
  a%left%n = 4
  q%m = 1
  q%s%x = 2
  q%s%y = 6
  j = a%left%s%y * 100 + a%left%s%x * 10 + a%left%m
  call check('scalar fields', j == 753 .and. a%left%n == 4)
  call check('scalar fields of a plain pointer', q%s%y * 10 + q%s%x == 62 .and. q%m == 1)
  print *, j, a%left%n, q%s%y, q%s%x, q%m
  allocate(a%left%v(-1:a%left%n), a%left%r)
  a%left%v = 3
  a%left%v(0) = 8
  a%left%r = 2.5
  call check('allocated array', size(a%left%v) == 6 .and. lbound(a%left%v, 1) == -1 .and. &
             ubound(a%left%v, 1) == 4 .and. sum(a%left%v) == 23 .and. a%left%v(0) == 8)
  call check('allocated scalar', a%left%r == 2.5)
  print *, size(a%left%v), lbound(a%left%v), ubound(a%left%v), sum(a%left%v), a%left%v(0), a%left%r
  allocate(a%left%c(2))
  a%left%c = 'hello'
  a%left%c(2)(1:1) = 'j'
  call check('character array', a%left%c(1) // a%left%c(2) == 'hellojello' .and. len(a%left%c) == 5)
  call check('passed on', last_of(a%left%c) == 'jello')
  print *, a%left%c, ' ', last_of(a%left%c)
  call check('associated', associated(a%left%r) .and. associated(a%left%v))
  deallocate(a%left%r, a%left%v)
  call check('deallocated', .not. associated(a%left%r) .and. .not. associated(a%left%v))
  rt = 9.0
  a%left%r => rt
  a%left%v => it(2:5)
  call check('pointer assignment', a%left%r == 9.0 .and. size(a%left%v) == 4 .and. &
             sum(a%left%v) == 14 .and. associated(a%left%v, it(2:5)))
  print *, a%left%r, a%left%v
  nullify(a%left%v)
  call check('nullified', .not. associated(a%left%v))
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
  character(len=5) function last_of(s)
    character(len=*) :: s(:)
    last_of = s(size(s))
  end function last_of
end program p621
