! Descriptors and constants of derived types: a named constant array of
! structures (a constructor of structure constructors, with and without an
! implied DO) keeps its value in storage, so that it reads right through
! a subscript known only at run time, whole and by section; an absent
! OPTIONAL assumed-shape dummy passed on to an explicit-shape or
! assumed-size OPTIONAL dummy stays absent (no copy is made of it), and a
! present one is copied in and back; an array component of a structure
! reached through a scalar pointer (PS%Q) is stored into in place, element
! by element and whole, and read by MATMUL and other intrinsics.
module p30consts
  type pr
    integer :: i
    real :: x
  end type
  type(pr), parameter :: tab(4) = (/ (pr(j, 0.5 * j), j = 1, 4) /)
end module

program p30_descriptors
  call const_arrays
  call optional_copies
  call pointer_components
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

subroutine optional_copies
  real :: x(6) = (/ 1., 2., 3., 4., 5., 6. /)
  integer :: m(3, 4), i
  m = reshape((/ (i, i = 1, 12) /), (/ 3, 4 /))
  call outer()
  call outer(x(1:6:2))
  print *, 'opt', x
  call sized()
  call sized(x(2:6:2))
  call outer2()
  call outer2(m(1:3:2, 2:4))
contains
  subroutine outer(a)
    real, optional :: a(:)
    call inner(a, present(a))
  end subroutine
  subroutine inner(b, p)
    real, optional :: b(3)
    logical :: p
    print *, 'opt', present(b), p
    if (present(b)) then
      print *, 'opt', b
      b = b * 10
    end if
  end subroutine
  subroutine sized(a)
    real, optional :: a(:)
    call assz(a)
  end subroutine
  subroutine assz(c)
    real, optional :: c(*)
    if (present(c)) then
      print *, 'opt assz', c(1), c(3)
    else
      print *, 'opt assz absent'
    end if
  end subroutine
  subroutine outer2(a)
    integer, optional :: a(:, :)
    call inner2(a)
  end subroutine
  subroutine inner2(b)
    integer, optional :: b(2, 3)
    if (present(b)) then
      print *, 'opt inner2', b
    else
      print *, 'opt inner2 absent'
    end if
  end subroutine
end subroutine

module p30ptr
  type st
    integer :: n
    real :: q(2, 3)
    real :: v(3)
  end type
contains
  subroutine work(ps)
    type(st), pointer :: ps
    real :: r(2)
    r = matmul(ps%q, ps%v)
    print *, 'ptr', r
    print *, 'ptr', matmul(transpose(ps%q), r), dot_product(ps%v, ps%v)
    print *, 'ptr', maxloc(ps%v), count(ps%q > 2.), shape(ps%q), sum(ps%q, 1)
  end subroutine
end module

subroutine pointer_components
  use p30ptr
  type(st), pointer :: ps
  type(st), target :: s
  allocate(ps)
  ps%q = reshape((/ 1., 2., 3., 4., 5., 6. /), (/ 2, 3 /))
  ps%v = (/ 1., 3., 2. /)
  ps%q(2, 3) = 7.
  call work(ps)
  deallocate(ps)
  s%q = 3.
  ps => s
  ps%q(1, 1) = 5.
  ps%n = 2
  print *, 'ptr', s%q(1, 1), s%q(2, 1), s%n
  ps%q = 4.
  print *, 'ptr', s%q
end subroutine
