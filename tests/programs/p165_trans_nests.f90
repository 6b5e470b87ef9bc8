! Loop nests that the parallel and coalescing passes reorder, coalesce or
! leave alone; each prints a checksum and the DO variables' exit values.
module p165_util
contains
  subroutine fill(a, n, m)
    integer n, m, i, j
    real a(n, m)
    do j = 1, m
      do i = 1, 20
        a(i, j) = i * 3 + j
      end do
    end do
  end subroutine
  real function total(a, n, m)
    integer n, m
    real a(n, m)
    total = sum(a)
  end function
end module

program p165_trans_nests
  use p165_util
  implicit none
  real a(20,10), b(0:12,12), c(12,12,4), d(12,12), e(20,7)
  integer i, j, k, m, s
  ! both loops free: one coalesced parallel loop
  do i = 1, 10
    do j = 1, 20
      a(j,i) = i + j
    end do
  end do
  print *, 'rect', sum(a), a(3,4), a(20,10), i, j
  ! carried by the outer loop: the inner one goes outside, in parallel
  b = 1.0
  do i = 1, 12
    do j = 1, 12
      b(i,j) = b(i-1,j) + j
    end do
  end do
  print *, 'perm', sum(b), b(12,3), b(5,12), i, j
  ! a step of 2 in the coalesced band
  d = 0.0
  do i = 1, 12, 2
    do j = 1, 12
      d(j,i) = i * 100 + j
    end do
  end do
  print *, 'step2', int(sum(d)), int(d(3,5)), int(d(3,6)), i, j
  ! a run-time outer bound
  m = 7
  do i = 1, m
    do j = 1, 12
      d(j,i) = d(j,i) + 1
    end do
  end do
  print *, 'symbolic', sum(d), i, j
  ! three loops
  do k = 1, 4
    do j = 1, 12
      do i = 1, 12
        c(i,j,k) = i + 10*j + 100*k
      end do
    end do
  end do
  print *, 'three', sum(c), c(2,3,4), i, j, k
  ! a negative step
  do i = 12, 1, -1
    do j = 1, 12
      d(i,j) = i - j
    end do
  end do
  print *, 'negstep', int(sum(d)), int(d(2,7)), int(d(9,1)), i, j
  ! an outer loop of no trips leaves the inner index alone
  j = -5
  m = 0
  do i = 1, m
    do j = 1, 12
      d(j,i) = -1
    end do
  end do
  print *, 'zerotrip', int(sum(d)), i, j
  ! dependences in both loops: nothing is parallel
  d = 1.0
  do i = 2, 12
    do j = 2, 12
      d(i,j) = mod(d(i-1,j) + d(i,j-1), 1000.0)
    end do
  end do
  print *, 'wavefront', int(d(12,12)), int(d(7,5)), i, j
  ! a scalar carried through the nest is left as it is
  s = 0
  do i = 1, 10
    do j = 1, 20
      s = s + int(a(j,i))
    end do
  end do
  print *, 'scalar', s, i, j
  ! a nest in a procedure with an adjustable array
  call fill(e, 20, 7)
  print *, 'proc', total(e, 20, 7)
  ! a nest inside a loop that is not part of it
  do k = 1, 3
    a(1,1) = k
    do i = 1, 10
      do j = 1, 20
        a(j,i) = a(j,i) + k
      end do
    end do
  end do
  print *, 'inner', sum(a), i, j, k
  print '(a)', 'OK'
end program
