! CHARACTER and derived-type function results: CHAR/ACHAR into a longer
! variable or a substring (padded with blanks), a result whose length is
! that of another dummy, REPEAT of no copies, and the results of a
! function's ENTRY points, which are one variable whichever name the
! body stores through; a module function whose result's extent is SIZE of
! an assumed-shape dummy, called inside expressions; an array result
! filled by TRANSFER and sized by SIZE(TRANSFER(V, MOLD)).
module charfn_m
  implicit none
  type bt
    character(len=1) :: b
  end type bt
  type(bt), save :: proto(1)
  integer :: wmold(1)
  type pt
    integer :: a, b
  end type pt
  interface operator(+)
    module procedure add_pi, add_ip
  end interface
contains
  function s2b(v) result(bytes)
    character(len=*), intent(in) :: v
    type(bt) :: bytes(size(transfer(v, proto)))
    bytes = transfer(v, proto)
  end function s2b
  function s2i(v) result(k)
    character(len=*), intent(in) :: v
    integer :: k(size(transfer(v, wmold)))
    k = transfer(v, wmold)
  end function s2i
  function ccopy(yy) result(xy)
    character(len=*), intent(in) :: yy(:)
    character(len=5) :: xy(size(yy))
    xy = yy
  end function ccopy
  function dbl(y) result(x)
    integer, intent(in) :: y(:)
    integer :: x(size(y))
    x = 2 * y
  end function dbl
  character(4) function mix(x, y)
    character(len(mix)), intent(in) :: x
    character(len(x)+1), intent(in) :: y
    integer :: i
    do i = 1, len(mix)
      mix(i:i) = achar(ieor(iachar(x(i:i)), iachar(y(i:i))))
    end do
  end function mix
  subroutine put(r, i, k)
    character(*) :: r
    integer, intent(in) :: i, k
    r(i:i) = char(k)
  end subroutine put
  function add_pi(z, r)
    type(pt) :: add_pi, add_ip
    type(pt), intent(in) :: z
    integer, intent(in) :: r
    add_pi = pt(z%a + r, z%b)
    return
  entry add_ip(r, z)
    add_ip = pt(z%a + r, -z%b)
  end function add_pi
end module charfn_m

function ef(n)
  character(3) :: ef, eg
  integer :: n
  ef = 'fff'
  return
entry eg(n)
  if (n > 0) then
    eg = 'ggg'
  else
    ef = 'gf '
  end if
end function ef

program charfn
  use charfn_m
  implicit none
  character(4) :: r, s
  character(2) :: z = 'zz'
  character(3) :: zz(2) = (/ 'abc', 'cde' /)
  integer :: v(3) = (/ 1, 2, 3 /)
  character(3), external :: ef, eg
  type(pt) :: p, q
  integer :: k, n, bad
  bad = 0
  n = 0
  k = 66
  r = 'wxyz'
  r = char(k)
  print '(3a)', '[', r, ']'
  if (r /= 'B') bad = bad + 1
  r = 'wxyz'
  r(2:3) = achar(k + 1)
  print '(3a)', '[', r, ']'
  if (r /= 'wC z') bad = bad + 1
  r = 'wxyz'
  call put(r, 4, k)
  print '(3a)', '[', r, ']'
  if (r /= 'wxyB') bad = bad + 1
  s = mix('ABCD', '     ')
  print '(3a)', '[', s, ']'
  if (s /= 'abcd') bad = bad + 1
  print *, len(repeat('a', 0)), len(repeat('ab', n))
  if (len(repeat('a', 0)) /= 0 .or. len(repeat('ab', n)) /= 0) bad = bad + 1
  r = 'q' // repeat('a', 0)
  print '(5a)', '[', r, '][', repeat('a', 0), ']'
  if (r /= 'q') bad = bad + 1
  p = pt(1, 2) + 3
  q = 3 + pt(1, 2)
  print *, p, q
  if (p%a /= 4 .or. p%b /= 2 .or. q%a /= 4 .or. q%b /= -2) bad = bad + 1
  print '(3a)', ef(1), eg(1), eg(0)
  if (ef(1) /= 'fff' .or. eg(1) /= 'ggg' .or. eg(0) /= 'gf ') bad = bad + 1
  print *, dbl(v), sum(dbl(v + 1))
  if (any(dbl(v) /= (/ 2, 4, 6 /)) .or. sum(dbl(v + 1)) /= 18) bad = bad + 1
  print '(4a)', '[', ccopy(z // zz), ']'
  if (any(ccopy(z // zz(:)(1:2)) /= (/ 'zzab ', 'zzcd ' /))) bad = bad + 1
  call bytes_of('Hey')
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine bytes_of(c)
    character(*) :: c
    type(bt) :: y(3)
    y = s2b(c)
    print *, size(s2b(c)), size(s2b(c(2:))), size(s2i(c)), size(s2i(c // c)), y%b
    if (size(s2b(c(2:))) /= 2 .or. size(s2i(c // c)) /= 2 .or. y(3)%b /= 'y') bad = bad + 1
  end subroutine bytes_of
end program charfn
