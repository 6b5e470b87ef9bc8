! Array elements kept in scalars by the loop transformer are loaded and
! stored through the reference's own subscripts; these loops redefine a
! subscript variable in the body, so the element must stay in memory.
program p301
  implicit none
  integer :: a(6), r(9), idx(8), i, j, k, ix, iy
  real :: x(9), y(9), t, s(4), w(8)
  ! A store whose subscript the next statement steps down.
  a = (/1, 2, 3, 4, 5, 6/)
  k = 6
  do j = 2, 6
    a(k) = a(k-1) * 10
    k = k - 1
  end do
  print '(6I4)', a
  ! The swap loop of the BLAS with stepped indexes, one going down.
  do i = 1, 9
    x(i) = i
    y(i) = 100 + i
  end do
  ix = 1
  iy = 9
  do i = 1, 5
    t = y(iy)
    y(iy) = x(ix)
    x(ix) = t
    ix = ix + 2
    iy = iy - 2
  end do
  print '(9F6.0)', x
  print '(9F6.0)', y
  ! A subscript computed in the body of an unrolled and jammed nest.
  r = 0
  do i = 1, 3
    do j = 1, 3
      k = (i-1)*3 + j
      r(k) = 10*i + j
    end do
  end do
  print '(9I4)', r
  ! A subscript read from an index array.
  idx = (/1, 2, 1, 3, 4, 4, 2, 1/)
  do i = 1, 8
    w(i) = i
  end do
  s = 0
  do j = 1, 8
    k = idx(j)
    s(k) = s(k) + w(j)
  end do
  print '(4F6.0)', s
  print '(A)', 'OK'
end program
