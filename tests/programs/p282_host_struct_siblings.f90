! An INTEGER function host whose internal procedures change a structure
! component, a plain local and read the structure, one calling another.
module p282_types
  type pt
    integer a, b
  end type
end module

integer function f(n)
  use p282_types
  integer n
  type(pt) p
  integer k, m
  k = n
  p%a = 1
  call setp(3)
  call addk(2)
  m = g()
  f = p%a + k + m
contains
  subroutine setp(i)
    integer i
    p%a = p%a + i
  end subroutine
  subroutine addk(j)
    integer j
    k = k + j
  end subroutine
  integer function g()
    call setp(1)
    g = p%a * 10
  end function
end function

program p282
  integer f, r
  r = f(1)
  print *, r
  if (r /= 58) stop 1
  print '(a)', 'OK'
end program
