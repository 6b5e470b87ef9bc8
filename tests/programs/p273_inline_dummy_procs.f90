! Dummy procedures of inlined calls: a function and a subroutine passed
! by name, a dummy procedure passed on by a procedure that has it as a
! dummy itself.
subroutine apply(f, x, n)
  integer n
  real x(n)
  real f
  external f
  integer i
  do i = 1, n
    x(i) = f(x(i))
  end do
end subroutine
subroutine each(s, k)
  external s
  integer k
  call s(k)
  call s(k + 1)
end subroutine
subroutine twice(g, x, n)
  integer n
  real x(n)
  real g
  external g
  call apply(g, x, n)
  call apply(g, x, n)
end subroutine
real function half(y)
  real y
  half = y / 2.0
end function
subroutine show(k)
  integer k
  print *, 'show', k
end subroutine
program inline_dummy_procs
  real half
  external half, show
  real x(4)
  integer i
  do i = 1, 4
    x(i) = 4.0 * i
  end do
  call apply(half, x, 4)
  print '(4f8.3)', x
  call each(show, 10)
  call twice(half, x, 4)
  print '(4f8.3)', x
  if (abs(x(4) - 2.0) > 1.0e-5) print *, 'wrong'
  print '(a)', 'OK'
end program
