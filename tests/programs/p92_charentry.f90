! A CHARACTER(*) function with an ENTRY: a store through either result
! name, at either entry, reaches the caller's result with its length
! (the first call is of the entry that does not declare the result
! stored).
function p92_ef(n)
  character(*) :: p92_ef, p92_eg
  integer :: n
  p92_ef = 'fff'
  return
entry p92_eg(n)
  if (n > 0) then
    p92_eg = 'ggg'
  else
    p92_ef = 'gf'
  end if
end function
program p92_charentry
  character(3), external :: p92_eg
  character(5), external :: p92_ef
  character(3) :: a, c
  character(5) :: b
  a = p92_eg(0)
  b = p92_ef(1)
  c = p92_eg(1)
  print '(7a)', '[', a, '][', b, '][', c, ']'
  print '(3a)', '[', p92_eg(0), ']'
  if (a == 'gf ' .and. b == 'fff  ' .and. c == 'ggg') print '(a)', 'OK'
end program
