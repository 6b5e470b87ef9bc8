! LBOUND and UBOUND of an array component named whole: its declared
! bounds, under an element of an array of structures too (S(K)%D), with
! DIM a literal, a named constant or a variable; a section of it
! (S(1)%D(:)) counts from 1, a dimension without elements has the bounds
! 1 and 0, and a pointer component has its target's bounds.
program p624
  implicit none
  integer, parameter :: two = 2
  type inner
    integer :: e(0:4, 3)
  end type
  type rec
    integer :: d(-2:3)
    integer :: z(5:4)
    real :: m(0:1, -1:1)
    type(inner) :: u
    integer, pointer :: q(:)
  end type
  type(rec) :: s(3), w
  type(rec), pointer :: pw
  integer :: k, bad, v(2)
  bad = 0
  k = 3
  allocate(pw, s(2)%q(-5:-1))
  call check('element', all(lbound(s(1)%d) == (/ -2 /)) .and. all(ubound(s(1)%d) == (/ 3 /)) .and. &
             size(s(1)%d) == 6)
  print *, lbound(s(1)%d), ubound(s(1)%d), size(s(1)%d)
  call check('element, dim', lbound(s(2)%d, 1) == -2 .and. ubound(s(k)%d, 1) == 3)
  call check('scalar and pointer parents', lbound(w%d, 1) == -2 .and. ubound(pw%d, 1) == 3)
  call check('section', lbound(s(1)%d(:), 1) == 1 .and. ubound(s(1)%d(-1:2), 1) == 4)
  print *, lbound(s(1)%d(:)), ubound(s(1)%d(-1:2))
  call check('nested rank 2', all(lbound(s(2)%u%e) == (/ 0, 1 /)) .and. all(ubound(s(k)%u%e) == (/ 4, 3 /)) .and. &
             all(shape(s(1)%u%e) == (/ 5, 3 /)))
  print *, lbound(s(2)%u%e), ubound(s(k)%u%e)
  call check('named and variable dim', lbound(s(k)%m, two) == -1 .and. ubound(s(2)%m, dim=1) == 1 .and. &
             lbound(s(1)%d, k - 2) == -2 .and. ubound(s(1)%m, k - 1) == 1 .and. lbound(s(1)%m, k - 2) == 0)
  print *, lbound(s(k)%m, two), ubound(s(2)%m, dim=1), lbound(s(1)%m, k - 2), ubound(s(1)%m, k - 1)
  call check('no elements', lbound(s(1)%z, 1) == 1 .and. ubound(s(1)%z, 1) == 0 .and. size(s(1)%z) == 0)
  v = lbound(s(k)%m)
  call check('assigned', all(v == (/ 0, -1 /)) .and. all(ubound(s(k)%m) == (/ 1, 1 /)))
  call check('in an expression', all(lbound(s(k)%m) + 1 == (/ 1, 0 /)))
  call check('passed on', first_of(lbound(s(2)%m)) == 0 .and. last_of(ubound(s(3)%u%e)) == 3)
  call check('pointer component', lbound(s(2)%q, 1) == -5 .and. ubound(s(2)%q, 1) == -1)
  print *, v, lbound(s(2)%q), ubound(s(2)%q)
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine check(what, good)
    character(len=*) :: what
    logical :: good
    if (.not. good) then
      print *, 'wrong: ', what
      bad = bad + 1
    end if
  end subroutine check
  integer function first_of(a)
    integer :: a(:)
    first_of = a(1)
  end function first_of
  integer function last_of(a)
    integer :: a(:)
    last_of = a(size(a))
  end function last_of
end program p624
