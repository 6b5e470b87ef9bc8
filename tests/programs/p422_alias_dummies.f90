! Storage that the language lets two names reach while a procedure runs:
! a TARGET dummy also reached through a module pointer, a POINTER dummy
! whose target is a dummy too, the same array given for two dummies that
! are only read, an EQUIVALENCEd pair whose loop carries its value from
! element to element, and COMMON storage overlaid by EQUIVALENCE.  Each
! result is checked against the sum it must have.
module aliasm
  implicit none
  real(8), pointer :: gp(:)
contains
  ! t is the target gp points to: each store through gp is seen through t.
  subroutine through_pointer(t, n, s)
    integer, intent(in) :: n
    real(8), target :: t(n)
    real(8), intent(out) :: s
    integer :: i
    s = 0
    do i = 1, n
      t(i) = i
      gp(i) = gp(i) * 2
      s = s + t(i)
    end do
  end subroutine
  subroutine pointer_dummy(p, q, n)
    integer, intent(in) :: n
    real(8), pointer :: p(:)
    real(8), target :: q(n)
    integer :: i
    p => q
    do i = 1, n
      q(i) = 1
      p(i) = p(i) + 1
      q(i) = q(i) * 3
    end do
  end subroutine
  real(8) function both_read(a, b, n)
    integer, intent(in) :: n
    real(8), intent(in) :: a(n), b(n)
    integer :: i
    both_read = 0
    do i = 1, n
      both_read = both_read + a(i) * b(i)
    end do
  end function
end module

program p422_alias_dummies
  use aliasm
  implicit none
  real(8), target :: x(100), y(100)
  real(8), pointer :: p(:)
  real(8) :: e1(101), e2(100), s, c(50), d(50)
  integer :: i, bad
  equivalence (e1(2), e2(1))
  common /ov/ c
  equivalence (c(11), d(1))
  bad = 0
  ! Through the pointer: t(i) = i, then doubled through gp: 2i.
  gp => x
  call through_pointer(x, 100, s)
  if (s /= 10100d0 .or. x(100) /= 200d0) bad = bad + 1
  print *, 'pointer', s, x(100)
  ! (1 + 1) * 3 in every element.
  nullify(p)
  call pointer_dummy(p, y, 100)
  if (sum(y) /= 600d0 .or. .not. associated(p, y)) bad = bad + 1
  print *, 'pointer dummy', sum(y)
  ! The same array twice, read only.
  do i = 1, 100
    x(i) = i
  end do
  s = both_read(x, x, 100)
  if (s /= 338350d0) bad = bad + 1
  print *, 'read twice', s
  ! e2(i) is e1(i+1): each element is the one before plus one.
  e1 = 0
  do i = 1, 100
    e2(i) = e1(i) + 1
  end do
  if (e1(101) /= 100d0 .or. sum(e1) /= 5050d0) bad = bad + 1
  print *, 'equivalence', e1(101), sum(e1)
  ! d(i) is c(i+10): the same recurrence through COMMON.
  c = 1
  do i = 1, 40
    d(i) = c(i) + d(i)
  end do
  if (c(50) /= 5d0) bad = bad + 1
  print *, 'common', c(50), sum(c)
  if (bad == 0) print '(a)', 'OK'
end program
