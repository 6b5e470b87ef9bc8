! List-directed and formatted output, internal READ and WRITE, an implied
! DO, a FORMAT statement.
program io_list
  character(len=20) line
  integer i, j, m
  real a(4)
  a = 2.5
  line = '  12  34'
  read(line, *) i, j
  write(*, '(2i4)') i, j
  write(*, *) (a(m), m = 1, 3)
  write(*, 100) i, a(2)
100 format(1x, 'i=', i3, ' a=', f6.2)
  write(line, '(i5)') i + j
  print *, trim(line), ' done'
  print '(a)', 'bye'
end
