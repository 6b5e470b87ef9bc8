! Elements kept in scalars across loop nests whose inner loops run zero
! times at run time.  The statements that name them never run, so their
! subscripts may lie far outside the arrays: nothing may be read or
! written for them, and everything the nests do compute must still come
! out right.
program p830
  implicit none
  integer, parameter :: far = 40000000
  real(8) :: r(1:12, 1:12), s(1:16), t(1:8)
  integer :: a(1:10), n, m, nz, i, j, k, q, acc, bad
  integer :: nv(3)
  nv = (/ 9, 7, 0 /)
  n = nv(1)
  m = nv(2)
  nz = nv(3)
  r = reshape((/ (real(mod(q * 37 + 5, 101) - 50, 8) * 0.5d0, q = 1, 144) /), (/ 12, 12 /))
  s = (/ (real(q, 8), q = 1, 16) /)
  t = 0d0
  a = (/ (q * 3, q = 1, 10) /)
  acc = 0
  bad = 0

  ! 1: an element invariant in the two inner loops, stored, with the
  !    innermost loop empty (9 > m - 1).
  do i = 1, 9
    do j = 2, n + 3
      do k = 9, m - 1
        r(-j + 11 - far, -2 * j + m + 1) = real(i, 8)
      end do
    end do
  end do

  ! 2: the same with a middle loop that is empty and an inner one that
  !    is not; the element is read and updated.
  do j = 1, n
    do i = 1, nz
      do k = 1, 4
        r(j - far, j) = r(j - far, j) + s(k)
      end do
    end do
  end do

  ! 3: a read-only element feeding a reduction, innermost loop empty.
  do i = 1, 6
    do j = 1, 5
      do k = 1, nz
        acc = acc + a(i + far) * k
      end do
    end do
  end do

  ! 4: a divisor read from an element outside the array.
  do j = 1, 8
    do i = 1, 3
      do k = m, nz
        t(j) = t(j) + s(k) / s(j + far)
      end do
    end do
  end do

  ! 5: a nest that does run, beside an empty one, so the values kept
  !    in scalars still reach memory.
  do j = 1, 8
    do i = 1, 6
      do k = 1, 3
        t(j) = t(j) + r(j, i) * real(k, 8)
        s(j) = s(j) + real(a(k), 8)
      end do
    end do
  end do

  print '(a, 3i6)', 'idx', i, j, k
  print '(a, i8)', 'acc', acc
  print '(a, f12.3)', 'r', sum(r)
  print '(a, f12.3)', 's', sum(s)
  print '(a, 8f9.2)', 't', t
  if (i /= 7 .or. j /= 9 .or. k /= 4) bad = bad + 1
  if (acc /= 0) bad = bad + 1
  if (abs(sum(r) - 20d0) > 1d-9) bad = bad + 1
  if (abs(sum(s) - 1000d0) > 1d-9) bad = bad + 1
  if (abs(sum(t) - 81d0) > 1d-9) bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAIL', bad
  end if
end program
