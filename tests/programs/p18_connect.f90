! Connection specifiers and inquiries: OPEN with ACTION, BLANK, DELIM and
! PAD; INQUIRE by file name and by unit for their answers; list-directed
! character output under DELIM; reading short records with PAD; ERR= and
! IOSTAT on a bad value; namelist input from standard input.
program connect
  implicit none
  integer :: i, j, ios, fails
  real :: x
  logical :: ex, od
  character(len=12) :: act, blk, dlm, pd, seq, dir, fmd, nam
  character(len=8) :: word
  namelist /setup/ i, x, word
  fails = 0
  open (40, file='p18_a.txt', status='replace', action='readwrite', delim='quote')
  write (40, *) 'it''s', 5
  write (40, '(a)') ' 1 2'
  write (40, '(a)') 'ab'
  write (40, '(a)') 'x9'
  inquire (40, action=act, delim=dlm, blank=blk, pad=pd)
  write (*, '(4(1x,a))') trim(act), trim(dlm), trim(blk), trim(pd)
  inquire (file='p18_a.txt', exist=ex, opened=od, sequential=seq, direct=dir, formatted=fmd)
  write (*, '(2l2,3(1x,a))') ex, od, trim(seq), trim(dir), trim(fmd)
  if (.not. (ex .and. od)) fails = fails + 1
  close (40)
  open (40, file='p18_a.txt', status='old', action='read', blank='zero', pad='yes')
  read (40, *) word, i
  write (*, '(a,a,a,i3)') '[', trim(word), ']', i
  if (word /= 'it''s' .or. i /= 5) fails = fails + 1
  read (40, '(i4)') i
  write (*, '(a,i6)') 'blank zero', i
  if (i /= 102) fails = fails + 1
  read (40, '(a4)') word
  write (*, '(a,a,a)') 'padded [', word, ']'
  if (word /= 'ab') fails = fails + 1
  read (40, '(i2)', iostat=ios) j
  write (*, '(a,l2)') 'bad value iostat', ios > 0
  if (ios <= 0) fails = fails + 1
  backspace (40)
  read (40, '(i2)', err=60) j
  fails = fails + 1
60 inquire (40, name=nam)
  write (*, '(a,a)') 'name ', trim(nam)
  close (40, status='delete')
  i = 0
  x = 0.0
  word = ' '
  read (*, nml=setup)
  write (*, '(a,i4,f8.3,1x,a)') 'namelist', i, x, trim(word)
  if (i /= 42 .or. abs(x - 2.5) > 1.0e-6 .or. word /= 'yf90') fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program connect
