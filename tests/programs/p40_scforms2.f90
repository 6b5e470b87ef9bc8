! More array forms once refused: a structure constructor assigned to every
! element of an array, left sides whose vector subscript has section
! bounds read from the array being assigned, and constructors of
! run-time-length CHARACTER values whose size is only estimated (grown at
! run time).
program p40_scforms2
  implicit none
  type t
    integer :: i
    character(len=3) :: c
  end type
  type u
    integer :: a(2)
  end type
  type w
    type(t) :: in
    real :: z(2)
  end type
  type(t) :: xs(4)
  type(u) :: us(2)
  type(w) :: ws(2)
  integer :: n, j, a(5), ia(5)
  n = 2
  xs = t(1, 'abc')
  print *, xs%i, xs(4)%c
  do j = 1, 3
    xs(1:j) = t(j, 'ab' // achar(48 + j))
  end do
  print *, xs(1:3)%i, ' ', xs(1)%c, xs(3)%c
  us = u((/ 1, n /))
  print *, us(2)%a
  n = 7
  ws = w(t(n, 'xyz'), (/ 1.5, real(n) /))
  print *, ws(2)%in%i, ws(2)%in%c, ws(1)%z
  xs(4:1:-1) = t(xs(1)%i + 1, xs(2)%c)
  print *, xs%i, xs(4)%c
  ia = (/ 5, 4, 3, 2, 1 /)
  a = (/ 2, 4, 1, 1, 1 /)
  a(a(1):a(2)) = 0
  print *, a
  a = (/ 2, 4, 1, 1, 1 /)
  a(ia(a(1):a(2))) = 7
  print *, a
  a = (/ 2, 4, 1, 1, 1 /)
  a(ia(1:a(2))) = a(1:a(2)) + 1
  print *, a
  call tri(2, 'abcdef', 2)
  call grow(1, 'abcdef', 2)
  print '(a)', 'OK'
contains
  subroutine tri(m, c, k)
    integer :: m, k, i, j
    character(len=*) :: c
    character(len=2) :: r(3)
    r = (/ ((c(j:j+k-1), j = 1, i), i = 1, m) /)
    print *, r
  end subroutine
  subroutine grow(m, c, k)
    integer :: m, k, i, j
    character(len=*) :: c
    character(len=2) :: r(5000)
    r = (/ ((c(mod(j,3)+1:mod(j,3)+k), j = 1, i*5000), i = 1, m) /)
    print *, r(1), r(4096), r(4097), r(5000)
    print *, count(r == 'bc'), count(r == 'cd'), count(r == 'de')
  end subroutine
end program
