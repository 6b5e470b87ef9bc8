! A structure of a subroutine or function host, changed by an internal
! procedure: the host reads the new value, also where it had just set the
! old one.
module p281_types
  type pt
    integer a, b
  end type
end module

subroutine sub_host(r)
  use p281_types
  integer r
  type(pt) p
  p%a = 1
  p%b = 5
  call setp(3)
  r = p%a * 100 + p%b
contains
  subroutine setp(i)
    integer i
    p%a = p%a + i
  end subroutine
end subroutine

integer function fun_host()
  use p281_types
  type(pt) p
  p%a = 1
  call setp(3)
  fun_host = p%a
contains
  subroutine setp(i)
    integer i
    p%a = p%a + i
  end subroutine
end function

program p281
  use p281_types
  integer r, fun_host
  type(pt) q
  q%a = 1
  call setq(3)
  print *, 'main', q%a
  call sub_host(r)
  print *, 'subroutine', r
  print *, 'function', fun_host()
  if (q%a /= 4 .or. r /= 405 .or. fun_host() /= 4) stop 1
  print '(a)', 'OK'
contains
  subroutine setq(i)
    integer i
    q%a = q%a + i
  end subroutine
end program
