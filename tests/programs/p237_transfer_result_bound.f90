! Array results sized by SIZE(TRANSFER((/ S /), MOLD)) of a CHARACTER dummy:
! the caller sizes the result from its own actuals (a literal, a variable,
! a concatenation) wherever the result needs a temporary of its own (an
! I/O item, an argument of SIZE or SUM, an operand).
module p237m
contains
  function f(v, mold) result(k)
    character(len=*) :: v
    integer :: mold(:)
    integer :: k(size(transfer((/v/), mold)))
    k = len(v)
  end function
  function g(v) result(k)
    character(len=*) :: v
    integer :: k(size(transfer((/v/), (/1/))))
    integer :: i
    k = (/ (i, i = 1, size(k)) /)
  end function
end module

program p237
  use p237m
  character(len=8) :: s
  integer :: r(3)
  s = 'abcdefgh'
  r = f('abcdefghijkl', (/1/))
  print *, r
  print *, size(f('abcd', (/1, 2/))), size(g(s)), size(g(s // s // 'ab'))
  print *, g(s)
  print *, sum(g(s // s)) + 1, g('abcdefghijkl') * 2
  if (any(r /= 12) .or. size(f('abcd', (/1, 2/))) /= 1 .or. size(g(s // s // 'ab')) /= 5 .or. &
      sum(g(s // s)) /= 10 .or. any(g('abcdefghijkl') /= (/ 1, 2, 3 /))) then
    print '(a)', 'FAIL'
  else
    print '(a)', 'OK'
  end if
end
