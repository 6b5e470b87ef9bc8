! Formatted I/O: the edit descriptors (I, F, E, ES, EN, D, G, L, A, B, O,
! Z, X, T, TL, TR, /, :, P, S, SP, SS, BN, BZ, strings and Hollerith),
! repeat groups and format reversion, FORMAT statements and character
! formats, internal files of several records, non-advancing input with
! SIZE= and EOR=, ENDFILE, POSITION='APPEND', formatted direct access and
! INQUIRE by unit.
program formats
  implicit none
  integer :: i, j, k, n, ios, rl, nr, fails
  real :: x, y
  real(8) :: d
  logical :: od
  character(len=12) :: acc, frm
  character(len=20) :: fmt
  character(len=10) :: rec(3), buf
  fails = 0
  write (*, '(i6, i6.4, i3, 1x, i4)') 42, 42, 12345, -17
  write (*, '(f8.3, f6.0, f10.2)') 3.14159, 2.5, -0.004
  write (*, '(e12.4, es12.4, en12.3)') 1234.5, 1234.5, 1234.5
  d = 6.02d23
  write (*, '(d14.6, e14.5e3)') d, 1.0e-5
  write (*, '(4g12.4)') 0.5, 12.0, 123456.0, 1.0e-3
  write (*, '(l3, l1, a, a6, a2)') .true., .false., '|', 'abc', 'xyz'
  write (*, '(b8, 1x, o4, 1x, z4, 1x, b8.8, 1x, z4.4)') 10, 64, 255, 5, 171
  write (*, '(a, t10, a, tl4, a, tr2, a)') 'col1', 'col10', 'XX', 'end'
  write (*, '(a / a, 3x, a)') 'line one', 'line', 'two'
  write (*, '(3(i3, :, ","))') 1, 2
  write (*, '(2p, f10.3, -1p, e12.4, 0p, f8.3)') 1.5, 1.5, 1.5
  write (*, '(sp, i5, f7.2, ss, i5, s, i5)') 7, 1.5, 7, 7
  write (*, '(10hhollerith:, i3)') 5
  write (*, 100) 1, 2, 3, 4, 5
100 format ('pairs', 2i3)
  fmt = '(a, "=", i4)'
  write (*, fmt) 'char format', 99
  buf = '  1 2'
  read (buf, '(bn, i5)') i
  read (buf, '(bz, i5)') j
  write (*, '(a, 2i6)') 'bn/bz', i, j
  if (i /= 12 .or. j /= 102) fails = fails + 1
  buf = '  12.5e1'
  read (buf, '(e9.2)') x
  buf = '1234'
  read (buf, '(f4.2)') y
  write (*, '(a, 2f10.3)') 'read reals', x, y
  if (x /= 125.0 .or. abs(y - 12.34) > 1.0e-5) fails = fails + 1
  write (rec, '(i4)') 11, 22, 33
  write (*, '(3a)') rec
  read (rec, '(i4)') i, j, k
  if (i + j + k /= 66) fails = fails + 1
  open (30, file='p14_seq.txt', status='replace')
  write (30, '(a)') 'abcdef'
  write (30, '(a)') 'xy'
  endfile (30)
  rewind (30)
  read (30, '(a3)', advance='no', size=n) buf
  write (*, '(a, a, i3)') 'non-advancing ', buf(1:3), n
  read (30, '(a)', advance='no', eor=40, size=n) buf
  fails = fails + 1
40 write (*, '(a, a, i3)') 'eor ', buf(1:n), n
  if (n /= 3) fails = fails + 1
  read (30, '(a)') buf
  read (30, '(a)', iostat=ios) buf
  write (*, '(a, l2)') 'after endfile', ios < 0
  close (30)
  open (30, file='p14_seq.txt', status='old', position='append')
  write (30, '(a)') 'appended'
  close (30)
  open (30, file='p14_seq.txt', status='old')
  n = 0
  do
    read (30, '(a)', end=50) buf
    n = n + 1
  end do
50 write (*, '(a, i3, 1x, a)') 'append', n, trim(buf)
  if (n /= 3 .or. buf /= 'appended') fails = fails + 1
  close (30, status='delete')
  open (31, file='p14_dir.txt', access='direct', form='formatted', recl=8, status='replace')
  do i = 3, 1, -1
    write (31, '(i8)', rec=i) i * 111
  end do
  read (31, '(i8)', rec=2) j
  inquire (31, opened=od, number=n, access=acc, form=frm, recl=rl, nextrec=nr)
  write (*, '(i5, l2, i3, 1x, a, a, 2i3)') j, od, n, acc, frm, rl, nr
  if (j /= 222 .or. nr /= 3 .or. rl /= 8) fails = fails + 1
  close (31, status='delete')
  inquire (31, opened=od)
  write (*, '(a, l2)') 'closed', od
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program formats
