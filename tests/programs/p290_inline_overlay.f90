! A COMMON array passed to a formal array of another type (storage
! association through the call): the words the callee writes are the
! COMMON array's, and reads after the call see them.
subroutine zap(iw, n)
  integer n
  integer iw(n)
  integer k
  do k = 1, n
    iw(k) = 0
  end do
end subroutine

program p290
  double precision d(4)
  integer j
  common /blk/ d
  do j = 1, 4
    d(j) = j * 1.25d0
  end do
  do j = 1, 3
    call zap(d, 2)
    print *, j, d(1) + d(2)
    d(1) = d(1) + j
  end do
  print *, d
end program
