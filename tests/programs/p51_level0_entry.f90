! ENTRY points of subroutines and of REAL, INTEGER and COMPLEX functions,
! called directly and through their names as arguments (the level-0 code
! generator gives each entry a stub that calls one master function).
subroutine s(k)
  integer :: k
  write (*, '(a, i4)') 'in s', k
  return
  entry t(k)
  write (*, '(a, i4)') 'in t', -k
end subroutine s
function f(x, n)
  real :: f, g, x
  integer :: n, m
  f = x * n
  return
  entry g(x, m)
  g = x + m
end function f
function ic(i)
  integer :: ic, id, i
  ic = i * 10
  return
  entry id(i)
  id = i - 10
end function ic
function c1(a)
  complex :: c1, c2, a
  c1 = a * 2.0
  return
  entry c2(a)
  c2 = a + (1.0, 1.0)
end function c1
program p51_level0_entry
  implicit none
  real :: f, g
  integer :: ic, id
  complex :: c1, c2
  external f, g, c1, c2, ic, id
  call s(3)
  call t(4)
  write (*, '(2f8.3)') f(2.5, 3), g(2.5, 3)
  write (*, '(2i6)') ic(7), id(7)
  write (*, '(4f8.3)') c1((1.0, 2.0)), c2((1.0, 2.0))
  write (*, '(2f8.3)') apply(f, 1.5), apply(g, 1.5)
  print '(a)', 'OK'
contains
  real function apply(h, x)
    real, external :: h
    real, intent(in) :: x
    apply = h(x, 2)
  end function apply
end program p51_level0_entry
