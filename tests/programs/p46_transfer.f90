! TRANSFER with a SOURCE that is computed first (another TRANSFER, a
! CSHIFT, an array expression), to a scalar MOLD of INTEGER, REAL and
! derived type, in assignments, output items and actual arguments; and
! scalar results longer than one element of SOURCE.
program p46_transfer
  implicit none
  type t
    integer :: i
    real :: r
  end type
  type(t) :: xs(2), y
  integer :: k(2), j, m(3)
  real :: x
  k = (/ 5, 6 /)
  xs(2) = t(7, 1.5)
  y = transfer(transfer(xs(2), k), xs(1))
  print *, y%i, y%r
  print *, first(transfer(transfer(xs(2), k), xs(1)))
  print *, first(transfer(k, y))
  j = transfer(transfer(7, k, 2), j)
  print *, j
  j = 1 + transfer(transfer(8, k), j)
  print *, j
  x = transfer(transfer(2.5, k), 1.0)
  print *, x
  j = transfer(cshift(k, 1), j)
  print *, j
  j = transfer(k + 1, j)
  print *, j
  print *, transfer(k * 2, j)
  m = (/ 0, 3, 4 /)
  j = transfer(m(2:3) + k, j)
  print *, j
  call longer
  print '(a)', 'OK'
contains
  ! A scalar result longer than one element of SOURCE takes the bytes of
  ! the elements that follow.
  subroutine longer
    type u
      integer :: i, j
    end type
    type(u) :: w
    integer :: kk(4)
    integer(2) :: h(4)
    character(len=8) :: c
    character(len=1) :: b(4)
    kk = (/ 1684234849, 1751606885, 33, 44 /)
    c = transfer(kk, c)
    print *, c
    b = (/ 'w', 'x', 'y', 'z' /)
    c = transfer(b, c)
    print *, c(1:4)
    w = transfer(kk(3:4), w)
    print *, w%i, w%j
    h = (/ 1_2, 0_2, 2_2, 0_2 /)
    print *, transfer(h, 1)
    call dummy(kk)
    c(1:6) = transfer((/ 'ab', 'cd', 'ef' /), c(1:6))
    print *, c(1:6)
    call runlen(b, c)
    call strided
  end subroutine
  ! SOURCE's elements in element order, wherever they lie.
  subroutine strided
    integer, target :: k(4)
    integer, pointer :: p(:)
    real(8) :: d, e
    k = (/ 1, 2, 3, 4 /)
    p => k(1:4:2)
    e = transfer((/ 1, 3 /), e)
    d = transfer(k(1:4:2), d)
    print *, d == e
    d = transfer(p, d)
    print *, d == e
    call shaped(k(1:4:2), e)
    call merged('abcdefgh')
  end subroutine
  ! SOURCE computed into a temporary of run-time size.
  subroutine merged(s)
    character(len=*) :: s
    character(len=2) :: u
    u = transfer(merge(transfer(s, 'xy', len(s)), s(1:2), .true.), 'xy')
    print *, u, size(transfer(s, 'xy', len(s)))
  end subroutine
  subroutine shaped(y, e)
    integer :: y(:)
    real(8) :: e
    print *, transfer(y, e) == e
  end subroutine
  subroutine runlen(bytes, string)
    character(len=1) :: bytes(:)
    character(len=*) :: string
    string = transfer(bytes, string)
    print *, string(1:size(bytes))
  end subroutine
  subroutine dummy(y)
    integer :: y(:)
    type(t) :: z
    z = transfer(y(3:4), z)
    print *, z%i
  end subroutine
  integer function first(z)
    type(t) :: z
    first = z%i
  end function
end program
