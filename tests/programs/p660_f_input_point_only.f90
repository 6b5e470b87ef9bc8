! F, E and D editing input of a field whose mantissa is a decimal point
! without digits (with or without a sign, blanks or an exponent) reads
! zero, as a blank field or a sign alone does; a list-directed value of
! a point alone is not a number.
program p660
  implicit none
  integer, parameter :: n = 9
  character(len=12) :: field(n)
  character(len=10) :: edit(n)
  character(len=16) :: rec
  real :: x, want(n)
  double precision :: y
  integer :: i, ios, bad
  data field / '  .', ' + .', '    .   E00', '-.', '.E5', '  .  ', '+', 'E5', ' - . D+3' /
  data edit / '(F12.4)', '(F12.4)', '(F12.4)', '(F12.0)', '(E12.4)', '(BZ,F12.4)', '(F12.4)', &
              '(F12.4)', '(D12.2)' /
  want = 0.0
  bad = 0
  do i = 1, n
    x = 7.0
    read (field(i), edit(i), iostat=ios) x
    write (*, '(i3, 1x, a, 1x, a, i3, f8.3, l2)') i, edit(i), '"' // field(i) // '"', ios, x, sign(1.0, x) < 0
    if (ios /= 0 .or. x /= want(i)) bad = bad + 1
  end do
  ! a negative sign stays on the zero
  read (field(4), '(F12.4)') x
  if (sign(1.0, x) > 0) bad = bad + 1
  y = 5.0d0
  read (field(2), '(F12.3)') y
  write (*, '(a, f8.3)') 'double', y
  if (y /= 0.0d0) bad = bad + 1
  ! three fields of one record
  rec = '    .  +.  .E1 '
  read (rec, '(3F5.1)') x, y, want(1)
  write (*, '(a, 3f8.3)') 'record', x, y, want(1)
  if (x /= 0.0 .or. y /= 0.0d0 .or. want(1) /= 0.0) bad = bad + 1
  ! list-directed input needs a digit
  x = 7.0
  read (field(1), *, iostat=ios) x
  write (*, '(a, l2)') 'list-directed point refused', ios /= 0
  if (ios == 0) bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
end program p660
