! Declarations and statements not shown elsewhere: LOGICAL and COMPLEX
! kinds, DOUBLE COMPLEX, the DIMENSION statement and attribute, DATA with
! implied DO and repeats, vector subscripts, arrays of derived types,
! defined unary and binary operators, named IF and SELECT, SELECT CASE on
! LOGICAL and character ranges, assigned GO TO with a label list, the
! nonblock DO sharing a terminal statement, labelled DO WHILE, and STOP.
module vectors
  implicit none
  type vec
    real :: c(3)
  end type vec
  interface operator(.dot.)
    module procedure vdot
  end interface
  interface operator(.neg.)
    module procedure vneg
  end interface
contains
  real function vdot(a, b)
    type(vec), intent(in) :: a, b
    vdot = sum(a%c * b%c)
  end function vdot
  function vneg(a) result(b)
    type(vec), intent(in) :: a
    type(vec) :: b
    b%c = -a%c
  end function vneg
end module vectors

program statements
  use vectors
  implicit none
  logical(1) :: l1
  logical(2) :: l2
  logical(4) :: l4
  complex(8) :: z8
  double complex :: zd
  integer :: i, j, k, s, fails
  integer :: tab
  dimension tab(8)
  integer, dimension(2, 3) :: grid
  integer :: idx(3)
  real :: r(5)
  character(len=1) :: ch
  character(len=13), parameter :: letters = 'abcdefghijklm'
  type(vec) :: u, v, w(2)
  data (tab(i), i = 1, 4) /4*1/, (tab(i), i = 5, 8) /5, 6, 2*7/
  data grid /1, 2, 3, 4, 5, 6/
  fails = 0
  l1 = .true.
  l2 = .false.
  l4 = l1 .neqv. l2
  write (*, '(a,3l2)') 'logical kinds', l1, l2, l4
  if (.not. l4) fails = fails + 1
  z8 = (1.0d0, 2.0d0)
  zd = z8 * conjg(z8)
  write (*, '(a,2f10.4)') 'double complex', zd
  if (dble(zd) /= 5.0d0 .or. dimag(zd) /= 0.0d0) fails = fails + 1
  write (*, '(a,8i3)') 'data', tab
  if (sum(tab) /= 29) fails = fails + 1
  write (*, '(a,3i3)') 'dimension', grid(2, :)
  if (grid(2, 3) /= 6) fails = fails + 1
  r = (/ 10.0, 20.0, 30.0, 40.0, 50.0 /)
  idx = (/ 5, 1, 3 /)
  write (*, '(a,3f6.1)') 'vector subscript', r(idx)
  r(idx) = 0.0
  write (*, '(a,5f6.1)') 'vector store', r
  if (sum(r) /= 60.0) fails = fails + 1
  u%c = (/ 1.0, 2.0, 3.0 /)
  v%c = (/ 4.0, 5.0, 6.0 /)
  w(1) = u
  w(2) = .neg. v
  write (*, '(a,f8.2)') 'defined binary', u .dot. v
  write (*, '(a,3f6.1)') 'defined unary', w(2)%c
  write (*, '(a,f8.2)') 'array of types', w(1) .dot. w(2)
  if ((w(1) .dot. w(2)) /= -32.0) fails = fails + 1
  s = 0
  check: if (s == 0) then
    s = 1
  else check
    s = 2
  end if check
  do i = 1, 3
    pick: select case (i == 2)
    case (.true.) pick
      s = s + 10
    case default pick
      s = s + 100
    end select pick
  end do
  write (*, '(a,i5)') 'named if/select', s
  if (s /= 211) fails = fails + 1
  s = 0
  do i = 1, 4
    ch = letters(3 * i + 1:3 * i + 1)
    select case (ch)
    case ('a':'f')
      s = s + 1
    case ('g':'i', 'z')
      s = s + 10
    case default
      s = s + 100
    end select
  end do
  write (*, '(a,i5)') 'character ranges', s
  if (s /= 211) fails = fails + 1
  s = 0
  do k = 1, 2
    if (k == 1) assign 81 to j
    if (k == 2) assign 82 to j
    go to j, (81, 82)
81  s = s + 1
    cycle
82  s = s + 20
  end do
  write (*, '(a,i5)') 'assigned goto', s
  if (s /= 21) fails = fails + 1
  s = 0
  do 90 i = 1, 3
  do 90 j = 1, i
    s = s + j
90 continue
  write (*, '(a,i5)') 'shared terminal', s
  if (s /= 10) fails = fails + 1
  i = 0
  s = 0
  do 91 while (i < 4)
    i = i + 1
    s = s + i
91 continue
  do 92, while (i > 1)
    i = i - 1
92 end do
  write (*, '(a,2i5)') 'labelled do while', s, i
  if (s /= 10 .or. i /= 1) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
  stop
end program statements
