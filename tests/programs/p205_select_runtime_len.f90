! SELECT CASE on CHARACTER selectors of run-time length: function results
! whose length depends on the arguments, a concatenation with one, module
! functions, EXIT and CYCLE out of the construct in a long loop.
module m205
  implicit none
  integer :: ncalls = 0
contains
  function up(x)
    character(len=*), intent(in) :: x
    character(len=len(x)) :: up
    integer :: i, c
    ncalls = ncalls + 1
    do i = 1, len(x)
      c = ichar(x(i:i))
      if (c >= ichar('a') .and. c <= ichar('z')) c = c - 32
      up(i:i) = char(c)
    end do
  end function
end module

program p205
  use m205
  implicit none
  character(len=10) :: s
  integer :: k, n, hits, misses
  logical :: ok
  ok = .true.

  s = 'abc'
  select case (f(s))
  case ('abc')
    print *, 'matched abc'
  case default
    print *, 'default'
    ok = .false.
  end select

  ! the whole result takes part: 'abcd' does not match 'abc'
  s = 'abcd'
  select case (f(s))
  case ('abc')
    print *, 'wrong: abc'
    ok = .false.
  case ('abcd')
    print *, 'matched abcd'
  case default
    print *, 'default'
    ok = .false.
  end select

  ! a concatenation with such a result
  s = 'xy'
  select case (trim(s)//f(s))
  case ('xy')
    print *, 'wrong: xy'
    ok = .false.
  case ('xyxy')
    print *, 'matched xyxy'
  case default
    print *, 'default'
    ok = .false.
  end select

  ! a result whose length is an INTEGER argument, with range cases
  do k = 1, 4
    select case (g(k))
    case ('ab':'ac')
      print *, k, 'in ab:ac'
    case ('a')
      print *, k, 'is a'
    case default
      print *, k, 'other'
    end select
  end do

  ! a module function; the selector is evaluated once
  ncalls = 0
  select case (up('hello'))
  case ('HELLO')
    print *, 'matched HELLO', ncalls
    if (ncalls /= 1) ok = .false.
  case ('hello')
    print *, 'wrong: hello'
    ok = .false.
  end select

  ! intrinsics and calls over such results: each call is made once
  ncalls = 0
  s = 'ab'
  select case (trim(up(s)))
  case ('AB')
    print *, 'matched AB', ncalls
    if (ncalls /= 1) ok = .false.
  case default
    print *, 'default'
    ok = .false.
  end select
  ncalls = 0
  select case (up(trim(up(s))//'q')//adjustl(up(s)))
  case ('ABQ')
    print *, 'wrong: ABQ'
    ok = .false.
  case ('ABQAB')
    print *, 'matched ABQAB', ncalls
    if (ncalls /= 3) ok = .false.
  case default
    print *, 'default'
    ok = .false.
  end select

  ! EXIT and CYCLE out of the construct a million times
  hits = 0
  misses = 0
  do n = 1, 1000000
    select case (g(mod(n, 3) + 1))
    case ('ab')
      hits = hits + 1
      cycle
    case ('abc')
      if (n > 999990) exit
    case default
      misses = misses + 1
    end select
  end do
  print *, n, hits, misses
  if (n /= 999992 .or. hits /= 333331 .or. misses /= 333330) ok = .false.
  if (ok) print '(a)', 'OK'

contains
  function f(x)
    character(len=*) :: x
    character(len=len_trim(x)) :: f
    print *, 'f called'
    f = x(1:len_trim(x))
  end function

  function g(n)
    integer, intent(in) :: n
    character(len=n) :: g
    g = 'abcd'(1:n)
  end function
end program
