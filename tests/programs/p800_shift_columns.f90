! CSHIFT and EOSHIFT along each dimension of rank-2 and rank-3 arrays,
! whole, sections with strides, zero-sized, of several kinds, with scalar
! and array amounts and boundaries; each result is checked against loops.
module shref
  implicit none
contains
  integer function cidx(k, s, n)
    integer, intent(in) :: k, s, n
    cidx = modulo(k - 1 + s, n) + 1
  end function
end module

program p800_shift_columns
  use shref
  implicit none
  integer, parameter :: m = 7, n = 5
  real(8) :: a(m, n), b(m, n), e(m, n)
  real(4) :: r4(m, n), r4b(m, n)
  integer(2) :: i2(m, n), i2b(m, n)
  complex(8) :: z(m, n), zb(m, n)
  logical :: l(m, n), lb(m, n)
  character(3) :: ch(m, n), chb(m, n)
  real(8), allocatable :: big(:, :), sec(:, :), w(:, :, :), wr(:, :, :)
  real(8) :: empty(4, 0), empty2(0, 3)
  integer :: sh(m), i, j, k, s, bad, jj
  real(8) :: bd(m)
  bad = 0
  do j = 1, n
    do i = 1, m
      a(i, j) = 10 * i + j
      r4(i, j) = real(i - 2 * j)
      i2(i, j) = int(100 * i + j, 2)
      z(i, j) = cmplx(i, -j, 8)
      l(i, j) = mod(i + j, 3) == 0
      ch(i, j) = achar(64 + i) // achar(96 + j) // '!'
    end do
  end do
  ! DIM=2, every amount from -n-1 to n+1, both shifts, into a whole array
  do s = -n - 1, n + 1
    b = cshift(a, s, dim=2)
    e = eoshift(a, s, boundary=-1.0d0, dim=2)
    do j = 1, n
      do i = 1, m
        if (b(i, j) /= a(i, cidx(j, s, n))) bad = bad + 1
        jj = j + s
        if (jj >= 1 .and. jj <= n) then
          if (e(i, j) /= a(i, jj)) bad = bad + 1
        else
          if (e(i, j) /= -1.0d0) bad = bad + 1
        end if
      end do
    end do
  end do
  print *, 'dim2 real(8)', bad
  ! a sum of shifts along both dimensions, as in a stencil
  b = cshift(a, 1, dim=1) + cshift(a, -3, dim=2)
  e = eoshift(a, 2, dim=1) + eoshift(a, -1, boundary=1.0d0, dim=2)
  do j = 1, n
    do i = 1, m
      if (b(i, j) /= a(cidx(i, 1, m), j) + a(i, cidx(j, -3, n))) bad = bad + 1
      if (e(i, j) /= merge(a(min(i + 2, m), j), 0.0d0, i + 2 <= m) + merge(a(i, max(j - 1, 1)), 1.0d0, j - 1 >= 1)) &
        bad = bad + 1
    end do
  end do
  print *, 'stencil', bad, sum(b), sum(e)
  ! other kinds
  r4b = cshift(r4, 2, dim=2)
  i2b = eoshift(i2, -2, dim=2)
  zb = cshift(z, -1, dim=2)
  lb = eoshift(l, 1, boundary=.true., dim=2)
  chb = eoshift(ch, 3, dim=2)
  do j = 1, n
    do i = 1, m
      if (r4b(i, j) /= r4(i, cidx(j, 2, n))) bad = bad + 1
      if (j > 2) then
        if (i2b(i, j) /= i2(i, j - 2)) bad = bad + 1
      else
        if (i2b(i, j) /= 0) bad = bad + 1
      end if
      if (zb(i, j) /= z(i, cidx(j, -1, n))) bad = bad + 1
      if (j < n) then
        if (lb(i, j) .neqv. l(i, j + 1)) bad = bad + 1
      else
        if (.not. lb(i, j)) bad = bad + 1
      end if
      if (j + 3 <= n) then
        if (chb(i, j) /= ch(i, j + 3)) bad = bad + 1
      else
        if (chb(i, j) /= '   ') bad = bad + 1
      end if
    end do
  end do
  print *, 'kinds', bad, sum(r4b), sum(int(i2b)), sum(zb), count(lb), chb(1, 1), chb(m, 2)
  ! array amounts and boundaries along DIM=2
  do i = 1, m
    sh(i) = i - 4
    bd(i) = -i
  end do
  b = cshift(a, sh, dim=2)
  e = eoshift(a, sh, boundary=bd, dim=2)
  do j = 1, n
    do i = 1, m
      if (b(i, j) /= a(i, cidx(j, sh(i), n))) bad = bad + 1
      jj = j + sh(i)
      if (jj >= 1 .and. jj <= n) then
        if (e(i, j) /= a(i, jj)) bad = bad + 1
      else
        if (e(i, j) /= bd(i)) bad = bad + 1
      end if
    end do
  end do
  print *, 'array amounts', bad, sum(b), sum(e)
  ! strided sections of an allocatable, and a section result
  allocate (big(20, 30), sec(5, 6))
  do j = 1, 30
    do i = 1, 20
      big(i, j) = i + 100 * j
    end do
  end do
  sec = cshift(big(2:20:4, 3:30:5), 2, dim=2)
  do j = 1, 6
    do i = 1, 5
      if (sec(i, j) /= big(2 + 4 * (i - 1), 3 + 5 * (cidx(j, 2, 6) - 1))) bad = bad + 1
    end do
  end do
  big(1:5, 1:12:2) = eoshift(big(2:20:4, 3:30:5), -4, boundary=7.0d0, dim=2)
  do j = 1, 6
    do i = 1, 5
      if (j > 4) then
        if (big(i, 2 * j - 1) /= 2 + 4 * (i - 1) + 100 * (3 + 5 * (j - 5))) bad = bad + 1
      else
        if (big(i, 2 * j - 1) /= 7.0d0) bad = bad + 1
      end if
    end do
  end do
  print *, 'sections', bad, sum(sec), sum(big(1:5, 1:12:2))
  ! rank 3, each dimension
  allocate (w(4, 3, 5), wr(4, 3, 5))
  do k = 1, 5
    do j = 1, 3
      do i = 1, 4
        w(i, j, k) = i + 10 * j + 100 * k
      end do
    end do
  end do
  wr = cshift(w, 1, dim=2)
  do k = 1, 5
    do j = 1, 3
      do i = 1, 4
        if (wr(i, j, k) /= w(i, cidx(j, 1, 3), k)) bad = bad + 1
      end do
    end do
  end do
  wr = eoshift(w, -2, dim=3)
  do k = 1, 5
    do j = 1, 3
      do i = 1, 4
        if (k > 2) then
          if (wr(i, j, k) /= w(i, j, k - 2)) bad = bad + 1
        else
          if (wr(i, j, k) /= 0) bad = bad + 1
        end if
      end do
    end do
  end do
  print *, 'rank 3', bad, sum(wr)
  ! zero-sized dimensions
  empty = cshift(empty, 1, dim=2)
  empty2 = eoshift(empty2, 1, dim=2)
  print *, 'zero-sized', size(cshift(empty, 2, dim=2)), size(eoshift(empty2, -1, dim=2))
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print *, 'FAIL', bad
  end if
end program
