! Valid Fortran 90 that the semantic checks once refused: each check
! prints what it computed; the last line is OK.
module p27_base
  type pair
    integer :: a, b
  end type pair
  integer :: base_count = 3
end module p27_base

! Default PRIVATE, with names used from another module made PUBLIC again.
module p27_reexport
  use p27_base
  private
  public :: pair, base_count, make_pair
contains
  function make_pair(i, j) result(r)
    integer, intent(in) :: i, j
    type(pair) :: r
    r%a = i
    r%b = j
  end function make_pair
end module p27_reexport

! An ENTRY as a specific procedure of a generic operator.
module p27_ops
  interface operator (.plus.)
    module procedure add_ir, add_ri
  end interface
contains
  function add_ir(a, b)
    integer, intent(in) :: a
    real, intent(in) :: b
    real :: add_ir, add_ri
    add_ir = a + b
    return
  entry add_ri(b, a)
    add_ri = a + b + 100
  end function add_ir
end module p27_ops

! Named constants of derived type in a module: their components are
! constant values wherever the constant lies in the module's data.
module p27_scopes
  type scope_kind
    integer :: code, scope
  end type scope_kind
  type(scope_kind), parameter :: local = scope_kind(1, 2), global = scope_kind(3, 4)
end module p27_scopes

! Intrinsic procedures made available by a module, used under other names.
module p27_intrinsics
  intrinsic max, abs
end module p27_intrinsics

! IMPLICIT with a length that asks LEN of the function's own result.
module p27_implicit_len
contains
  character(6) function echo(x)
    implicit character(len(echo)) (x)
    intent(in) x
    echo = x
  end function echo
end module p27_implicit_len

program p27_sema
  interface
    real function triple(x)
      real :: x
    end function triple
    subroutine shout(x)
      real :: x
    end subroutine shout
  end interface
  character(len=10) :: bracket
  call empty_formats
  call stmt_function_implicit
  call reexported
  call two_local_names
  call seeds
  call optional_procedures()
  call optional_procedures(triple, shout)
  print *, 'assumed-length result [', bracket('abc'), ']'
  call entry_operator
  call constant_components
  call renamed_intrinsics
  call implicit_length
  call later_do_variable
  print '(a)', 'OK'
contains
  subroutine empty_formats
    write (*, 10)
    write (*, 20)
    print *, 'empty formats'
10  format ()
20  FORMAT ( )
  end subroutine empty_formats

  subroutine stmt_function_implicit
    implicit logical (l)
    lf(ld) = ld .or. lv
    lv = .true.
    print *, 'statement function', lf(.false.)
    lv = .false.
    print *, 'statement function', lf(.false.), lf(.true.)
  end subroutine stmt_function_implicit

  subroutine reexported
    use p27_reexport
    type(pair) :: x
    x = make_pair(5, base_count)
    print *, 'reexported', x%a, x%b
  end subroutine reexported

  subroutine two_local_names
    use p27_base, only: first => base_count, second => base_count
    first = 8
    print *, 'two local names', first, second
  end subroutine two_local_names

  subroutine seeds
    integer :: n
    integer, allocatable :: put(:), got(:)
    call seed(n)
    allocate (put(n), got(n))
    put = 42
    call seed(put=put)
    call seed(get=got)
    print *, 'random seed', n > 0, all(put == got)
  end subroutine seeds

  subroutine seed(size, put, get)
    integer, optional :: size
    integer, optional :: put(:), get(:)
    call random_seed(size, put, get)
  end subroutine seed

  subroutine entry_operator
    use p27_ops
    print *, 'entry operator', 1 .plus. 2.5, 2.5 .plus. 1
  end subroutine entry_operator

  subroutine constant_components
    use p27_scopes
    integer, parameter :: outer = global%scope
    integer :: i
    do i = 1, 4
      select case (i)
      case (local%scope)
        print *, 'case local', i
      case (global%scope)
        print *, 'case global', i, outer
      case default
        print *, 'case other', i
      end select
    end do
  end subroutine constant_components

  subroutine renamed_intrinsics
    use p27_intrinsics, only: biggest => max, magnitude => abs
    print *, 'renamed intrinsics', biggest(1, 2), biggest(1.5, 0.5), magnitude(-3)
  end subroutine renamed_intrinsics

  ! The implied-DO variable of an initial value declared after it.
  subroutine later_do_variable
    integer, dimension(5) :: squares = (/ (k * k, k = 1, 5) /)
    integer :: k = 2
    print *, 'later DO variable', squares, k
    call achar_items
  end subroutine later_do_variable

  ! Constant constructors of ACHAR items that depend on the DO variable.
  subroutine achar_items
    integer :: i
    character(len=1), parameter :: letters(3) = (/ (achar(64 + i), i = 1, 3) /)
    character(len=2) :: pairs(3) = (/ ('y' // achar(64 + i), i = 1, 3) /)
    character(len=3), parameter :: word = 'xyz'
    character(len=1) :: chars(3) = (/ (word(i:i), i = 1, 3) /)
    character(len=2), parameter :: twos(2) = (/ (word(i:i+1), i = 1, 2) /)
    print *, 'achar items ', letters, ' ', pairs
    print *, 'substring items ', chars, ' ', twos
  end subroutine achar_items

  subroutine implicit_length
    use p27_implicit_len
    character(6) :: r
    r = echo('abcdef')
    print *, 'implicit length ', r
  end subroutine implicit_length

  ! OPTIONAL before and after the interface bodies of dummy procedures.
  subroutine optional_procedures(f, g)
    optional :: f
    interface
      real function f(x)
        real :: x
      end function f
      subroutine g(x)
        real :: x
      end subroutine g
    end interface
    optional :: g
    if (present(f)) then
      print *, 'dummy function', f(2.0)
    else
      print *, 'dummy function absent'
    end if
    if (present(g)) then
      call g(1.5)
    else
      print *, 'dummy subroutine absent'
    end if
  end subroutine optional_procedures
end program p27_sema

real function triple(x)
  real :: x
  triple = x * 3
end function triple

subroutine shout(x)
  real :: x
  print *, 'dummy subroutine', x
end subroutine shout

! An automatic object sized by LEN of the function's assumed-length result.
function bracket(text)
  character(len=*) :: text
  character(len=*) :: bracket
  character(len=len(bracket)) :: temp
  temp = text
  bracket = '<' // temp
end function bracket
