! RESHAPE with an ORDER that is an expression, and CSHIFT and EOSHIFT
! with array-valued SHIFT and BOUNDARY (constructors among them) along a
! dimension known only at run time, of INTEGER and CHARACTER arrays.
program p45_shifts
  integer :: a(6), b(2,3), o(2), i, c(3,2)
  integer :: mm(2,3), sh(3), d, bb(3), k(2,2,2), s2(2,2)
  character(len=2) :: cc(2,3), e(2,3)
  a = (/ (i, i=1,6) /)
  o = (/ 1, 2 /)
  b = reshape(a, (/ 2, 3 /), order = o(2:1:-1))
  print *, b
  b = reshape(a, (/ 2, 3 /), order = 3 - o)
  print *, b
  b = reshape(a, (/ 2, 3 /), order = (/ (3 - i, i = 1, 2) /))
  print *, b
  b = reshape(a, (/ (2 + i, i = 0, 1) /) + (/ 0, 0 /))
  print *, b
  b = reshape(a, (/ (2 + i, i = 0, 1) /) + (/ 0, 0 /), order = (/ (i, i = 2, 1, -1) /))
  print *, b
  c = reshape(a, shape(c), order = shape(b) - 1)
  print *, c
  print *, reshape(a, (/ 2, 3 /), order = o(2:1:-1)) + 1
  mm = reshape((/1,2,3,4,5,6/), (/2,3/))
  cc = reshape((/'a1','a2','a3','a4','a5','a6'/), (/2,3/))
  sh = (/ 1, 0, 1 /); d = 1; bb = (/ 7, 8, 9 /)
  e = cshift(cc, sh, 1)
  print *, e
  e = eoshift(cc, (/ 1, 2 /), 'zz', 2)
  print *, e
  print *, cshift(cc, (/ 1, 2 /), 2) // '|'
  print *, eoshift(mm, sh, (/ 7, 8, 9 /), d) + 1
  print *, eoshift(mm, (/ 1, 0, 1 /), bb, d)
  print *, eoshift(mm, (/ 1, 0, 1 /), (/ 7, 8, 9 /), d)
  print *, eoshift(mm, sh, bb(3:1:-1), d)
  print *, cshift(mm, sh, d)
  k = reshape((/ (i, i = 1, 8) /), (/ 2, 2, 2 /))
  s2 = reshape((/ 1, 0, 0, 1 /), (/ 2, 2 /))
  print *, cshift(k, s2, 3)
  print *, sum(eoshift(k, s2, -1, 2))
  print *, cshift(s2, shape(s2) - 1, d)
  print *, eoshift(s2, ubound(s2), -1, d)
  print '(a)', 'OK'
end program
