! COMMON across units, EQUIVALENCE and DATA.
program storage
  integer i, j, k(3)
  real x(2)
  common /blk/ i, x
  equivalence (j, k(2))
  data k /1, 2, 3/
  i = 4
  x(1) = 1.5
  x(2) = 2.5
  call show
  print *, j, k(1) + k(3)
end
subroutine show
  integer n
  real y(2)
  common /blk/ n, y
  write(*, '(i3, 2f6.1)') n, y
end
