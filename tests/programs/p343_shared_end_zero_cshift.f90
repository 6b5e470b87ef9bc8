! Two DO loops ending on one labelled statement, split by distribution
! with the label left in the first loop; and a CSHIFT of a zero-sized
! array stored into an empty section, a loop of no trip that the
! locality pass considers for blocking.
subroutine zs(n9, n8, r)
  real r(10), z(0)
  r(n9:n8) = cshift(z, 1)
end subroutine

program p343
  integer i, j, k, m
  real r(10)
  m = 0
  k = 0
  do 10 i = 1, 3
  do 10 j = 1, 4
  k = j
10 m = m + 1
  print *, k, m
  r = 2.0
  call zs(9, 8, r)
  print '(f6.1)', sum(r)
  print '(a)', 'OK'
end program
