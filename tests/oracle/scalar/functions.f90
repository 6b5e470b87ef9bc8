! Typed external functions referenced from the main program and from a
! subroutine: CHARACTER, REAL and INTEGER results, and a REAL function
! passed to a dummy procedure.
program functions
  character(len=6), external :: shout
  real, external :: f
  integer, external :: twice
  character(len=6) :: w
  real :: y
  w = shout('abc')
  write (6, '(a)') w
  y = f(2.0) + 1
  write (6, '(f8.2)') y
  write (6, '(f8.2, i6)') f(y), twice(21)
  write (6, '(a)') shout('xy')
  call more(3)
  call apply(f, 2.5)
end program

subroutine apply(g, x)
  real, external :: g
  real :: x
  write (6, '(f8.2)') g(x) + sum((/ x, x /))
end subroutine

subroutine more(m)
  integer :: m
  real, external :: f
  integer, external :: twice
  write (6, '(f8.2, i6)') f(real(m)), twice(m) + twice(twice(m))
end subroutine

character(len=6) function shout(s)
  character(len=*) :: s
  shout = s // s
end function

real function f(x)
  real :: x
  f = x * 3
end function

integer function twice(i)
  integer :: i
  twice = 2 * i
end function
