! Formatted output through FORMAT statements, character formats, internal
! files of several records and list-directed values of several types.
program formats
  integer i, k(4)
  real x
  double precision d
  logical l
  character(len=12) rec(2), fmt
  do i = 1, 4
    k(i) = i * i
  end do
  x = 0.25
  d = 1.0d0 / 3.0d0
  l = .true.
  write(*, 10) k
10 format(' k =', 4i4)
  write(*, 20) x, d
20 format(f8.3, 1x, e12.5)
  fmt = '(a, l2)'
  write(*, fmt) 'flag', l
  write(rec, '(i6)') k(2), k(3)
  write(*, '(a)') rec(1)
  write(*, '(a)') rec(2)
  read(rec(2), '(i6)') i
  print *, i, x, l, 'end'
  write(*, '(3(i3, :, 1x))') (k(i), i = 1, 3)
end
