! GO TO loops of unusual shapes: a header with two back edges (the second
! one from outside the first one's body), a computed GO TO whose targets
! go back to the header, into a second loop and out of both, followed by
! an arithmetic IF, and a logical IF around an arithmetic IF that is
! entered by a GO TO from before the loop.
subroutine two_back_edges(nn, j, kk, cnt)
  integer nn, j, kk, cnt
  j = 0
  kk = 3
  cnt = 0
914 j = j + 1
  cnt = cnt + 1
  kk = kk - 1
  if (kk < 0 .and. j < 3) go to 914
  if (j /= nn) go to 914
end subroutine

subroutine computed(i, s)
  integer i, k, s
  s = 0
  i = 0
10 i = i + 1
  s = s + i
  k = mod(i, 3) + 1
  if (i >= 7) k = 4
  go to (10, 15, 10, 20), k
15 s = s + 100
  go to 10
20 if (s - 228) 30, 40, 30
30 s = -s
40 continue
end subroutine

subroutine nested_if(n, i)
  logical l
  integer i, n
  n = 0
  l = .true.
  i = -3
  go to 999
10 n = n + 1
  i = i + 1
  if (i == 0) l = .false.
999 if (l) if (i) 10, 999, 999
end subroutine

program p340
  integer a, b, c, d
  call two_back_edges(5, a, b, c)
  print *, a, b, c
  call computed(a, b)
  print *, a, b
  call nested_if(a, b)
  print *, a, b
  print '(a)', 'OK'
end program
