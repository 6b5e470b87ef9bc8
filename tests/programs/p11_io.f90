! Files: OPEN, CLOSE, formatted sequential, unformatted, direct access,
! namelist, REWIND, BACKSPACE, ENDFILE, INQUIRE, IOSTAT, ERR= and END=.
program io
  implicit none
  integer :: i, n, ios, rl, fails
  real :: a(10), b(10)
  logical :: ex
  character(len=20) :: line
  namelist /grp/ i, a
  fails = 0
  a = (/ (real(i), i = 1, 10) /)
  open (20, file='p11_seq.txt', status='replace')
  do i = 1, 3
    write (20, '(i4,f8.2)') i, a(i)
  end do
  rewind (20)
  read (20, '(i4,f8.2)') n, b(1)
  backspace (20)
  read (20, '(a)') line
  write (*, '(a,a,a)') '[', trim(line), ']'
  close (20)
  open (20, file='p11_seq.txt', status='old')
  n = 0
  do
    read (20, *, iostat=ios) i, b(1)
    if (ios /= 0) exit
    n = n + 1
  end do
  write (*, '(a,i3,l2)') 'records read', n, ios < 0
  if (n /= 3) fails = fails + 1
  close (20, status='delete')
  open (21, file='p11_unf.dat', form='unformatted', status='replace')
  write (21) a(1:10:3), n
  rewind (21)
  b = 0.0
  read (21) b(1:4), i
  write (*, '(4f5.1,i3)') b(1:4), i
  close (21, status='delete')
  inquire (iolength=rl) a
  open (22, file='p11_dir.dat', access='direct', recl=rl, form='unformatted', status='replace')
  write (22, rec=3) a
  b = 0.0
  read (22, rec=3) b
  inquire (22, exist=ex)
  write (*, '(l2,f5.1)') ex, b(10)
  if (b(10) /= 10.0) fails = fails + 1
  close (22, status='delete')
  open (23, file='p11_nml.txt', status='replace')
  i = 7
  write (23, nml=grp)
  rewind (23)
  i = 0
  a = 0.0
  read (23, nml=grp)
  write (*, '(i3,10f5.1)') i, a
  if (i /= 7 .or. a(10) /= 10.0) fails = fails + 1
  close (23, status='delete')
  open (24, file='no_such_file.dat', status='old', iostat=ios)
  write (*, '(a,l2)') 'missing file', ios > 0
  open (24, file='no_such_file.dat', status='old', err=90)
  fails = fails + 1
90 continue
  inquire (file='no_such_file.dat', exist=ex)
  write (*, '(a,l2)') 'exists', ex
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program io
