! Nests with steps other than 1: dependences counted in trips of the
! loops, a difference that is no multiple of the step never meets, and a
! wavefront over a normalised loop.
program p166_trans_steps
  real a(0:30,0:30), b(30,30)
  integer i, j
  a = 1.0
  ! step 2: A(I-2) is the previous trip; A(I-1) never meets A(I)
  do i = 2, 30, 2
    do j = 1, 30
      a(i,j) = a(i-2,j) + a(i-1,j) * 0.5 + j
    end do
  end do
  print *, int(sum(a)), i, j
  do i = 3, 29, 2
    do j = 2, 30
      a(i,j) = a(i-2,j) + a(i,j-1) * 0.25
    end do
  end do
  print *, int(sum(a)), i, j
  b = 2.0
  do i = 30, 2, -2
    do j = 1, 29
      b(j,i) = b(j+1,i-1) + 1
    end do
  end do
  print *, int(sum(b)), i, j
  print '(a)', 'OK'
end program
