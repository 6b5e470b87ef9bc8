! Fortran 77 statements written in free form.
! units: old_style
program old_style
  integer i, j, k
  real x, y
  character*8 word
  dimension y(10)
  common /c1/ x
  data y /10*0.0/
  assign 20 to k
  go to 10
10 continue
  do 30 i = 1, 10
    y(i) = i
30 continue
  if (x) 40, 50, 40
40 x = 1.0
50 continue
  go to k
20 write (6, 100) (y(j), j = 1, 10)
100 format (10f6.1)
  word = 'end'
  print 100, x
  stop
end program old_style
