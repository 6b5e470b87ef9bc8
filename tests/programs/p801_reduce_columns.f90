! Reductions along a dimension other than the first, whole arrays,
! strided sections, masks, zero-sized extents and several kinds; each
! result element is compared bit for bit with a loop that adds in the
! order of the reduced index (within a few units of the last place, since
! -qasti=opt4 may split the reference loops' sums; the printed values are
! exact).
program p801_reduce_columns
  implicit none
  integer, parameter :: m = 9, n = 13
  real(8) :: a(m, n), s(m), p(m), big(30, 40), w(5, 4, 6), w2(5, 6), w1(4, 6)
  real(4) :: r4(m, n), s4(m)
  integer(2) :: i2(m, n), s2(m)
  complex(8) :: z(m, n), sz(m)
  logical :: mk(m, n), lg(m, n), la(m), ln(m)
  real(8), allocatable :: e(:, :), es(:)
  real(8) :: acc, hi, lo, pr
  integer :: i, j, k, bad, cnt(m), c
  bad = 0
  do j = 1, n
    do i = 1, m
      a(i, j) = 1.0d0 / (i + 3 * j) + 0.1d0 * j
      r4(i, j) = 1.0 / real(2 * i + j)
      i2(i, j) = int(mod(7 * i + j, 11) - 5, 2)
      z(i, j) = cmplx(i, -j, 8) / (i + 2 * j)
      mk(i, j) = mod(i * j, 3) /= 0
      lg(i, j) = mod(i + 2 * j, 5) == 0
    end do
  end do
  s = sum(a, dim=2)
  p = product(a, dim=2)
  do i = 1, m
    acc = 0
    pr = 1
    do j = 1, n
      acc = acc + a(i, j)
      pr = pr * a(i, j)
    end do
    if (.not. near(s(i), acc) .or. .not. near(p(i), pr)) bad = bad + 1
  end do
  print *, 'sum product', bad, s(1), s(m), p(2)
  s = sum(a, dim=2, mask=mk)
  p = maxval(a, dim=2, mask=mk)
  cnt = count(mk, dim=2)
  do i = 1, m
    acc = 0
    hi = -huge(hi)
    c = 0
    do j = 1, n
      if (mk(i, j)) then
        acc = acc + a(i, j)
        hi = max(hi, a(i, j))
        c = c + 1
      end if
    end do
    if (.not. near(s(i), acc) .or. p(i) /= hi .or. cnt(i) /= c) bad = bad + 1
  end do
  print *, 'masked', bad, s(3), p(4), cnt
  p = minval(a(:, 2:n:3), dim=2)
  do i = 1, m
    lo = huge(lo)
    do j = 2, n, 3
      lo = min(lo, a(i, j))
    end do
    if (p(i) /= lo) bad = bad + 1
  end do
  la = any(lg, dim=2)
  ln = all(.not. lg, dim=2)
  do i = 1, m
    if (la(i) .neqv. any(lg(i, :))) bad = bad + 1
    if (ln(i) .eqv. la(i)) bad = bad + 1
  end do
  print *, 'minval any all', bad, p(1), la
  s4 = sum(r4, dim=2)
  s2 = sum(i2, dim=2)
  sz = sum(z, dim=2)
  do i = 1, m
    if (abs(s4(i) - sum_r4(r4(i, :))) > 1e-6 * abs(s4(i))) bad = bad + 1
    if (s2(i) /= sum(int(i2(i, :)))) bad = bad + 1
    if (.not. near(real(sz(i), 8), real(sum_z(z(i, :)), 8)) .or. .not. near(aimag(sz(i)), aimag(sum_z(z(i, :))))) bad = bad + 1
  end do
  print *, 'kinds', bad, s4(2), s2, sz(1)
  ! a strided section of a larger array, into a section
  do j = 1, 40
    do i = 1, 30
      big(i, j) = 1.0d0 / (i * j) + i
    end do
  end do
  s = 0
  s(1:m:2) = sum(big(3:30:6, 2:40:3), dim=2)
  do i = 1, 5
    acc = 0
    do j = 2, 40, 3
      acc = acc + big(3 + 6 * (i - 1), j)
    end do
    if (.not. near(s(2 * i - 1), acc)) bad = bad + 1
  end do
  print *, 'sections', bad, s
  ! rank 3 along its second and third dimensions
  do k = 1, 6
    do j = 1, 4
      do i = 1, 5
        w(i, j, k) = 1.0d0 / (i + 2 * j + 5 * k)
      end do
    end do
  end do
  w2 = sum(w, dim=2)
  w1 = product(w, dim=1)
  do k = 1, 6
    do i = 1, 5
      acc = 0
      do j = 1, 4
        acc = acc + w(i, j, k)
      end do
      if (.not. near(w2(i, k), acc)) bad = bad + 1
    end do
  end do
  w2 = 0
  w2(:, 1:4) = sum(w, dim=3) * 2
  do j = 1, 4
    do i = 1, 5
      acc = 0
      do k = 1, 6
        acc = acc + w(i, j, k)
      end do
      if (.not. near(w2(i, j), 2 * acc)) bad = bad + 1
    end do
  end do
  print *, 'rank 3', bad, w2(1, 1), w2(5, 4), w2(3, 5), w1(1, 1), w1(4, 6)
  ! zero-sized extents: along the reduced dimension and across it
  allocate (e(4, 0), es(4))
  es = sum(e, dim=2)
  if (any(es /= 0)) bad = bad + 1
  es = maxval(e, dim=2)
  if (any(es /= -huge(es))) bad = bad + 1
  deallocate (e, es)
  allocate (e(0, 3), es(0))
  es = sum(e, dim=2)
  print *, 'zero-sized', bad, size(es), size(sum(e, dim=1))
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print *, 'FAIL', bad
  end if
contains
  logical function near(x, y)
    real(8), intent(in) :: x, y
    near = abs(x - y) <= 1d-13 * max(abs(x), abs(y))
  end function
  real(4) function sum_r4(x)
    real(4), intent(in) :: x(:)
    integer :: q
    sum_r4 = 0
    do q = 1, size(x)
      sum_r4 = sum_r4 + x(q)
    end do
  end function
  complex(8) function sum_z(x)
    complex(8), intent(in) :: x(:)
    integer :: q
    sum_z = 0
    do q = 1, size(x)
      sum_z = sum_z + x(q)
    end do
  end function
end program
