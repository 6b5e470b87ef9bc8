! Descriptors and constants of derived types: a named constant array of
! structures (a constructor of structure constructors, with and without an
! implied DO) keeps its value in storage, so that it reads right through
! a subscript known only at run time, whole and by section.
module p30consts
  type pr
    integer :: i
    real :: x
  end type
  type(pr), parameter :: tab(4) = (/ (pr(j, 0.5 * j), j = 1, 4) /)
end module

program p30_descriptors
  call const_arrays
  print '(a)', 'OK'
end program

subroutine const_arrays
  use p30consts
  type(pr), parameter :: a(3) = (/ pr(1, 1.5), pr(2, 2.5), pr(3, 3.5) /)
  type(pr) :: c(3), s
  integer :: k
  k = 2
  print *, 'const', a(k)%i, a(k)%x, a(2)%i
  c = a
  print *, 'const', c%i, c(3)%x, a%i
  k = 3
  s = tab(k)
  print *, 'const', s%i, s%x, tab(2:3)%i, sum(tab%x)
end subroutine
