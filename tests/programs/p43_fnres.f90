! Function results inside expressions: an array result whose extent is
! SIZE of an assumed-shape dummy, called with a whole assumed-shape array
! (recursively) or UBOUND of one; pointer and CHARACTER results of
! run-time length.
module p43m
  type t
    integer :: i
  end type
  type(t), target :: tt(3)
  character(len=4), target :: cc(3) = (/ 'abcd', 'efgh', 'ijkl' /)
contains
  function pc()
    character(len=4), pointer :: pc(:)
    pc => cc(2:3)
  end function
  function pd()
    type(t), pointer :: pd
    pd => tt(2)
  end function
  function pda()
    type(t), pointer :: pda(:)
    pda => tt(1:2)
  end function
  function cf(n)
    integer :: n
    character(len=n) :: cf
    cf = repeat('z', n)
  end function
  function df(n)
    integer :: n
    type(t) :: df(n)
    df%i = n
  end function
  function g(y)
    integer :: y(:)
    integer :: g(size(y))
    g = y * 2
  end function
  function gu(y)
    integer :: y(:)
    integer :: gu(ubound(y, 1))
    gu = y + 10
  end function
  function h(y, k)
    integer :: y(:), k
    integer :: h(k:size(y))
    h = k
  end function
  recursive subroutine s(x)
    integer :: x(:)
    print *, g(x)
    print *, gu(x) + 1, h(x, 2)
    print *, sum(g(x)) + 1
    if (size(x) > 1) call s(x(2:))
  end subroutine
end module
program p43_fnres
  use p43m
  implicit none
  integer :: a(4)
  tt%i = (/ 1, 2, 3 /)
  print *, pc()
  print *, pc() // '|'
  print *, pd()
  print *, pda()
  print *, cf(3) // '|', len(cf(2))
  print *, df(2)
  a = (/ 1, 2, 3, 4 /)
  call s(a)
  print '(a)', 'OK'
end program
