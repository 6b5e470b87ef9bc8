! Many unformatted statements of one value per record, interleaved with
! formatted statements whose formats nest groups and with statements that
! fail under IOSTAT: each statement starts from a clean state.
program p802_unformatted_records
  implicit none
  integer, parameter :: n = 3000
  real(8) :: x(n), y(n), v
  integer :: k(n), kk, i, ios, bad
  character(40) :: line
  character(4) :: junk = 'x?!z'
  complex(4) :: z, zr
  bad = 0
  do i = 1, n
    x(i) = 1.0d0 / i + i
    k(i) = 7 * i - 100
  end do
  open (21, file='p802.tmp', form='unformatted', status='replace')
  do i = 1, n
    write (21) x(i)
    write (21) k(i)
    if (mod(i, 500) == 0) then
      write (line, '(2(1x,3(i3)),a)') i / 500, 1, 2, 3, 4, 5, '|'
      if (line /= '   6  1  2   3  4  5|' .and. i == n) bad = bad + 1
    end if
  end do
  z = (1.5, -2.5)
  write (21) z
  write (21) x(1:10)
  rewind (21)
  do i = 1, n
    read (21) y(i)
    read (21) kk
    if (kk /= k(i)) bad = bad + 1
    if (mod(i, 1000) == 0) then
      read (junk, '(i4)', iostat=ios) kk
      if (ios == 0) bad = bad + 1
    end if
  end do
  read (21) zr
  read (21) y(1:10)
  read (21, iostat=ios) v
  if (ios >= 0) bad = bad + 1
  close (21, status='delete')
  if (any(x /= y)) bad = bad + 1
  if (zr /= z) bad = bad + 1
  write (line, '(2(1x,3(i3)),a)') 6, 1, 2, 3, 4, 5, '|'
  print '(a)', trim(line)
  print *, 'records', bad, y(n), zr
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print *, 'FAIL', bad
  end if
end program
