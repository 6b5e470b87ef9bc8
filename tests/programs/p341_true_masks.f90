! PACK and SUM with a constant .TRUE. mask: the mask test inside the loops
! that they become is invariant, and the loops are unswitched on it at
! level 4; the IF that then holds both copies has a false branch.
program p341
  real xe(5), xo(5), stuff(4,3), strue(3)
  integer i, j
  do i = 1, 5
    xe(i) = i * 1.5
  end do
  do j = 1, 3
    do i = 1, 4
      stuff(i, j) = i + 10 * j
    end do
  end do
  xo = pack(xe, .true.)
  strue = sum(stuff, dim=1, mask=.true.)
  print '(5f6.1)', xo
  print '(3f7.1)', strue
  print '(a)', 'OK'
end program
