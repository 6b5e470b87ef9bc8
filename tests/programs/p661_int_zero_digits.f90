! Iw.0 output of the value zero is a field of blanks whatever the sign
! control (SP, SS, S); a nonzero value, or Iw.m with m > 0, keeps its
! digits and sign.  Bw.0, Ow.0 and Zw.0 of zero are blanks too.
program p661
  implicit none
  integer, parameter :: n = 12
  character(len=12) :: edit(n), want(n)
  character(len=8) :: got
  integer :: value(n), i, bad
  integer(kind=1) :: k1
  integer(kind=2) :: k2
  data edit / '(I5.0)', '(SP,I5.0)', '(SS,I5.0)', '(SP,S,I5.0)', '(I1.0)', '(SP,I5.1)', &
              '(SP,I5.0)', '(SP,I5.0)', '(I5.1)', '(B5.0)', '(O5.0)', '(Z5.0)' /
  data value / 0, 0, 0, 0, 0, 0, 7, -3, 0, 0, 0, 0 /
  data want / '     ', '     ', '     ', '     ', ' ', '   +0', '   +7', '   -3', '    0', &
              '     ', '     ', '     ' /
  bad = 0
  do i = 1, n
    got = '########'
    write (got, edit(i)) value(i)
    write (*, '(i3, 1x, a, "[", a, "]")') i, edit(i), trim(got)
    if (got /= want(i)) bad = bad + 1
  end do
  ! other kinds and a list of items
  k1 = 0
  k2 = 0
  got = '########'
  write (got, '(SP, I3.0, I3.0, I2.0)') k1, k2, 0
  write (*, '(a, "[", a, "]")') 'kinds', got
  if (got /= '        ') bad = bad + 1
  write (*, '(SP, "(", I4.0, ")(", I4.0, ")")') 0, 12
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
end program p661
