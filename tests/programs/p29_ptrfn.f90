! Pointer-valued function references used as values and as actual
! arguments, and CHARACTER values reached through an address: each check
! prints what it computed.

! TRIM, LEN_TRIM and ADJUSTL of a CHARACTER object of run-time length
! and of a CHARACTER pointer read the value, not the address slot.
subroutine p29_auto_char(n)
  implicit none
  integer, intent(in) :: n
  character(len=n) :: temp
  character(len=8), target :: t
  character(len=8), pointer :: p
  character(len=20) :: x
  temp = 'ab'
  t = '  cd'
  p => t
  x = trim(temp)
  print *, '[', x, ']', len(temp), len_trim(temp), len(trim(temp))
  print *, '[', trim(temp) // '|', ']', index(temp, 'b')
  print *, len_trim(p), '[', trim(adjustl(p)), ']', len_trim(temp(1:4))
end subroutine p29_auto_char

! A constant array of assumed length from substrings by the DO variable.
subroutine p29_const_substrings()
  implicit none
  integer :: i
  character(len=*), parameter :: w = 'xyzw'
  character(len=*), parameter :: u(4) = (/ (w(i:i), i = 1, 4) /)
  character(len=*), parameter :: v(3) = (/ (w(i:i+1), i = 1, 3) /)
  print *, len(u), u, ' ', len(v), v
end subroutine p29_const_substrings

module p29_fns
  implicit none
  integer, target :: tgt(5) = (/ 1, 2, 3, 4, 5 /)
  integer, target :: sc = 42
  integer :: calls = 0
  type node
    integer :: v
    type(node), pointer :: next
  end type node
  type pt
    integer :: a, b
  end type pt
  type(pt), target :: pts(3)
  character(len=6), target :: words(2) = (/ 'alpha ', 'beta  ' /)
contains
  function onept(i) result(p)
    integer, intent(in) :: i
    type(pt), pointer :: p
    p => pts(i)
  end function onept
  function somepts(n) result(p)
    integer, intent(in) :: n
    type(pt), pointer :: p(:)
    p => pts(1:n)
  end function somepts
  function word(i) result(w)
    integer, intent(in) :: i
    character(len=6), pointer :: w
    w => words(i)
  end function word
  subroutine show(x)
    type(pt), intent(in) :: x
    print *, 'show', x%a, x%b
  end subroutine show
  subroutine showall(x)
    type(pt), intent(in) :: x(:)
    print *, 'showall', size(x), x(size(x))%b
  end subroutine showall
  subroutine say(s)
    character(len=*), intent(in) :: s
    print *, 'say [', s, ']', len(s)
  end subroutine say
  function fa(n) result(p)
    integer, intent(in) :: n
    integer, pointer :: p(:)
    calls = calls + 1
    p => tgt(1:n)
  end function fa
  ! SC for K > 0, TGT(-K) for K < 0, null for 0.
  function fs(k) result(p)
    integer, intent(in) :: k
    integer, pointer :: p
    calls = calls + 1
    if (k > 0) then
      p => sc
    else if (k < 0) then
      p => tgt(-k)
    else
      nullify(p)
    end if
  end function fs
  function nxt(p) result(q)
    type(node), pointer :: p, q
    calls = calls + 1
    q => p%next
  end function nxt
  subroutine takes(q)
    integer, pointer :: q(:)
    print *, 'takes', size(q), q
    q(1) = q(1) + 10
  end subroutine takes
  subroutine takes_scalar(q)
    integer, pointer :: q
    if (associated(q)) then
      print *, 'takes_scalar', q
    else
      print *, 'takes_scalar null'
    end if
  end subroutine takes_scalar
  subroutine plain(v)
    integer, intent(in) :: v(:)
    print *, 'plain', size(v), sum(v)
  end subroutine plain
  subroutine plain_scalar(v)
    integer, intent(in) :: v
    print *, 'plain_scalar', v
  end subroutine plain_scalar
end module p29_fns

! A pointer function's reference where it is not the target of =>: the
! argument of ASSOCIATED, the actual of POINTER and of ordinary dummies,
! a value, a condition of IF, ELSE IF and DO WHILE, an output item.
subroutine p29_pointer_functions()
  use p29_fns
  implicit none
  type(node), pointer :: head, p
  integer :: i, n, x
  print *, associated(fs(1)), associated(fs(0)), associated(fs(1), sc), associated(fs(-2), sc)
  print *, associated(fa(3)), associated(fa(5))
  call takes(fa(3))
  call takes_scalar(fs(1))
  call takes_scalar(fs(0))
  call plain(fa(4))
  call plain_scalar(fs(-3))
  x = fs(1) + 1
  print *, x, sum(fa(2)), fs(-3), tgt
  nullify(head)
  do i = 1, 4
    allocate(p)
    p%v = i
    p%next => head
    head => p
  end do
  p => head
  n = 0
  calls = 0
  do while (associated(nxt(p)))
    n = n + 1
    p => nxt(p)
  end do
  print *, 'walked', n, p%v, calls
  calls = 0
  do i = -1, 2
    if (associated(fs(i))) then
      print *, i, 'first', fs(i)
    else if (associated(fs(i - 1))) then
      print *, i, 'second', fs(i - 1)
    end if
  end do
  print *, 'calls', calls
  n = 3
10 if (associated(fs(-n))) print *, 'labelled', fs(-n), n
  n = n - 1
  if (n > 0) goto 10
  print *, (fs(-i), i = 1, 3)
end subroutine p29_pointer_functions

! Derived-type and CHARACTER pointer results.
subroutine p29_pointer_results()
  use p29_fns
  implicit none
  type(pt) :: q
  integer :: i
  do i = 1, 3
    pts(i) = pt(i, 10 * i)
  end do
  call show(onept(2))
  q = onept(3)
  print *, q%a, q%b, associated(onept(1), pts(1))
  call showall(somepts(2))
  call say(word(1))
  print *, '[', trim(word(2)), ']', len(word(2)), word(1) // word(2)
end subroutine p29_pointer_results

program p29_ptrfn
  implicit none
  call p29_auto_char(8)
  call p29_const_substrings()
  call p29_pointer_functions()
  call p29_pointer_results()
  print '(a)', 'OK'
end program p29_ptrfn
