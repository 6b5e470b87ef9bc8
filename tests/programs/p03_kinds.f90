! Kinds and arithmetic: INTEGER(1), (2), (4) with wrapping, REAL(4) and
! REAL(8), COMPLEX, LOGICAL, mixed-mode expressions and conversions.
program kinds
  implicit none
  integer(1) :: b
  integer(2) :: h
  integer :: i, j, fails
  real :: x, y
  real(8) :: d
  complex :: c1, c2, c3
  logical :: l1, l2
  fails = 0
  b = 127
  b = b + 1_1
  write (*, '(a,i5)') 'int1 wrap', b
  if (b /= -128) fails = fails + 1
  h = 32000
  h = h + 1000_2
  write (*, '(a,i7)') 'int2 wrap', h
  if (h /= -32536) fails = fails + 1
  i = -7
  j = 2
  write (*, '(a,3i4)') 'div/mod', i / j, mod(i, 3), modulo(i, 3)
  if (i / j /= -3 .or. mod(i, 3) /= -1 .or. modulo(i, 3) /= 2) fails = fails + 1
  x = 1.5
  y = x ** 2 + 3 / 2
  write (*, '(a,f8.3)') 'mixed', y
  if (abs(y - 3.25) > 1.0e-6) fails = fails + 1
  d = 1.0d0 / 3.0d0
  write (*, '(a,f20.16)') 'double', d
  i = int(3.9)
  j = nint(-2.5)
  write (*, '(a,2i4)') 'int/nint', i, j
  if (i /= 3 .or. j /= -3) fails = fails + 1
  c1 = (1.0, 2.0)
  c2 = (3.0, -1.0)
  c3 = c1 * c2
  write (*, '(a,2f8.3)') 'complex mul', c3
  if (c3 /= (5.0, 5.0)) fails = fails + 1
  c3 = c1 / c2
  write (*, '(a,2f8.4)') 'complex div', real(c3), aimag(c3)
  write (*, '(a,f8.4)') 'abs', abs((3.0, 4.0))
  l1 = .true.
  l2 = .not. l1 .or. (i > 2 .and. j < 0)
  write (*, '(a,2l2)') 'logical', l1, l2
  if (.not. l2) fails = fails + 1
  if (l1 .eqv. l2) then
    write (*, '(a)') 'eqv'
  else
    fails = fails + 1
  end if
  write (*, '(a,i4,f6.1)') 'conversions', int(2.5d0), real(7)
  write (*, '(a,i12)') 'huge', huge(i)
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program kinds
