! EQUIVALENCE'd variables of a host, changed by internal procedures: the
! host sees each change under either name.
subroutine sub_host(r)
  integer r
  integer a(3), b(3)
  equivalence (a, b)
  integer s, u
  equivalence (s, u)
  a = 0
  s = 1
  call step
  call step
  r = b(1) + b(2) + b(3) + u
contains
  subroutine step
    a(2) = a(2) + 5
    u = u * 3
  end subroutine
end subroutine

integer function fun_host(n)
  integer n
  real x
  integer ix
  equivalence (x, ix)
  ix = n
  call flip
  fun_host = ix
contains
  subroutine flip
    ix = ix + 40
  end subroutine
end function

program p280
  integer h, t
  equivalence (h, t)
  integer r, fun_host
  h = 0
  call bump
  call bump
  call bump
  call bump
  print *, 'main', h, t
  call sub_host(r)
  print *, 'subroutine', r
  print *, 'function', fun_host(2)
  if (h /= 8 .or. t /= 8 .or. r /= 19 .or. fun_host(2) /= 42) stop 1
  print '(a)', 'OK'
contains
  subroutine bump
    h = h + 2
  end subroutine
end program
