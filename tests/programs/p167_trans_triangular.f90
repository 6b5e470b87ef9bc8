subroutine init(a, n, m)
  integer n, m, i, j
  real a(n, m)
  do j = 1, m
    do i = 1, n
      a(i, j) = i * 3 + j
    end do
  end do
end subroutine
! Triangular nests (the general path of the bounds), a nest bounded by
! dummy arguments, and an inner bound that the outer loop changes.
program p167_trans_triangular
  real a(0:20,20), b(20,20)
  integer i, j, n
  n = 15
  a = 0.0
  b = 0.0
  ! triangular, carried by I: J goes outside through the general path
  do i = 1, n
    do j = i, n
      a(i,j) = a(i-1,j) + j
    end do
  end do
  print *, int(sum(a)), int(a(7,9)), i, j
  ! upper triangular, both free
  do i = 1, n
    do j = 1, i
      b(j,i) = i - j
    end do
  end do
  print *, int(sum(b)), i, j
  call init(b, 20, 20)
  print *, int(sum(b))
  ! inner bound defined in the outer loop: not a perfect nest
  do i = 1, 5
    n = i + 2
    do j = 1, n
      b(j,i) = -j
    end do
  end do
  print *, int(sum(b)), i, j, n
  print '(a)', 'OK'
end program
