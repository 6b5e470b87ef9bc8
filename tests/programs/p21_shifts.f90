! CSHIFT and EOSHIFT by constant, variable and array-valued amounts along
! either dimension, beside other shifts and under WHERE, and WHERE constructs whose
! assignments or mask read what another assignment writes; every result is
! checked against the same shift done by DO loops.
program shifts
  implicit none
  integer, parameter :: n = 5, m = 4
  integer :: a(n), b(n), r(n), c(n, m), d(n, m), e(n, m), i, j, k, s, fails
  integer :: sv1(m), sv2(n)
  logical :: l(n)
  real :: x(n), y(3, 4), z(3, 4)
  fails = 0
  b = (/ (10 * i, i = 1, n) /)
  do j = 1, m
    do i = 1, n
      c(i, j) = 10 * i + j
    end do
  end do
  ! Constant amounts, reduced by the extent.
  a = cshift(b, 1); call check1(a, 1, 0, 0)
  a = cshift(b, -2); call check1(a, -2, 0, 0)
  a = cshift(b, 7); call check1(a, 7, 0, 0)
  a = cshift(b, 5); call check1(a, 5, 0, 0)
  a = eoshift(b, 2); call check1(a, 2, 1, 0)
  a = eoshift(b, -3, 99); call check1(a, -3, 1, 99)
  a = eoshift(b, 9); call check1(a, 9, 1, 0)
  a = eoshift(b, -5, -1); call check1(a, -5, 1, -1)
  write (*, '(a,5i4)') 'cshift', cshift(b, 2)
  ! Variable amounts, both signs, within and beyond the extent.
  do k = -7, 7, 3
    a = cshift(b, k); call check1(a, k, 0, 0)
    a = eoshift(b, k, 7); call check1(a, k, 1, 7)
    a = 1 + 2 * cshift(b, k)
    a = (a - 1) / 2; call check1(a, k, 0, 0)
    d = cshift(c, k, 2); call check2(d, k, 2, 0, 0)
    d = eoshift(c, k, dim=1); call check2(d, k, 1, 1, 0)
    d = eoshift(c, -k, 3, 2); call check2(d, -k, 2, 1, 3)
  end do
  ! Array-valued amounts: one per column (DIM=1) or per row (DIM=2).
  sv1 = (/ 1, -1, 2, 7 /)
  sv2 = (/ -2, 0, 3, 4, -6 /)
  d = cshift(c, sv1, 1)
  e = eoshift(c, sv2, -1, 2)
  do j = 1, m
    do i = 1, n
      if (d(i, j) /= c(modulo(i + sv1(j) - 1, n) + 1, j)) fails = fails + 1
      k = j + sv2(i)
      if (k >= 1 .and. k <= m) then
        if (e(i, j) /= c(i, k)) fails = fails + 1
      else if (e(i, j) /= -1) then
        fails = fails + 1
      end if
    end do
  end do
  write (*, '(a,5i4)') 'array shift', d(:, 2)
  ! Two dimensions shifted in one statement, and a third shift.
  d = cshift(c, 1, 1) + cshift(c, 2, 2)
  e = cshift(c, 1, 1); call check2(e, 1, 1, 0, 0)
  write (*, '(a,4i5)') 'two dims', d(1, :)
  if (d(1, 1) /= 21 + 13 .or. d(5, 4) /= 14 + 52) fails = fails + 1
  d = cshift(c, -1, 1) + eoshift(c, 1, 0, 2) + cshift(c, 1, 2)
  if (d(1, 1) /= 51 + 12 + 12 .or. d(2, 4) /= 14 + 0 + 21) fails = fails + 1
  ! The left side shifted into itself, and read beside the shift.
  e = c
  e = cshift(e, 1, 2); call check2(e, 1, 2, 0, 0)
  e = c
  e = c + cshift(e, 1)
  if (e(1, 1) /= 11 + 21 .or. e(5, 2) /= 52 + 12) fails = fails + 1
  a = b
  a(2:5) = a(1:4) + cshift(b(1:4), 1)
  if (any(a /= (/ 10, 30, 50, 70, 50 /))) fails = fails + 1
  ! A shift of a section, of REAL and of LOGICAL values.
  a = 0
  a(2:4) = cshift(b(1:5:2), 1)
  if (any(a /= (/ 0, 30, 50, 10, 0 /))) fails = fails + 1
  x = (/ (real(i) / 2, i = 1, n) /)
  if (any(eoshift(x, -1, 9.5) * 2.0 /= (/ 19.0, 1.0, 2.0, 3.0, 4.0 /))) fails = fails + 1
  l = eoshift(b > 20, -1, .true.)
  write (*, '(a,5l2)') 'logical', l
  if (.not. l(1) .or. l(2) .or. .not. l(5)) fails = fails + 1
  ! Under WHERE.
  a = 0
  where (b > 20) a = cshift(b, 1)
  if (any(a /= (/ 0, 0, 40, 50, 10 /))) fails = fails + 1
  where (b > 20)
    a = eoshift(b, -1)
  elsewhere
    a = cshift(b, -1)
  end where
  if (any(a /= (/ 50, 10, 20, 30, 40 /))) fails = fails + 1
  ! Shifts of shifts, and a shift inside a reduction.
  s = 3
  d = cshift(cshift(c, 1, 1), s, 2)
  if (d(1, 1) /= 24 .or. d(5, 2) /= 11) fails = fails + 1
  if (any(sum(cshift(c, 1, 1), dim=2) /= (/ 90, 130, 170, 210, 50 /))) fails = fails + 1
  ! WHERE: fused nests split at a conflict; masks that read the left side.
  a = (/ (i - 3, i = 1, n) /)
  r = (/ (7 - i, i = 1, n) /)
  where (a > 0)
    a = a + 1
    r = a(n:1:-1)
  elsewhere
    r = -a
    a = r(n:1:-1) * 2
  end where
  write (*, '(a,10i4)') 'where', a, r
  if (any(a /= (/ -4, -2, 0, 2, 3 /)) .or. any(r /= (/ 2, 1, 0, -1, -2 /))) fails = fails + 1
  where (a(n:1:-1) > 2) a = 0
  if (any(a /= (/ 0, -2, 0, 2, 3 /))) fails = fails + 1
  do j = 1, 4
    do i = 1, 3
      y(i, j) = i - j
    end do
  end do
  z = 0
  where (y >= 0)
    z = y + 1
    y = z(3:1:-1, :)
  elsewhere
    z = -1
  end where
  if (y(1, 1) /= 3 .or. y(3, 1) /= 1 .or. z(1, 2) /= -1 .or. z(3, 2) /= 2) fails = fails + 1
  write (*, '(a,12f5.1)') 'where 2d', y
  if (fails == 0) then
    write (*, '(a)') 'OK'
  else
    write (*, '(a,i4)') 'FAILED', fails
  end if
contains
  ! The vector shifted by k (eo = 1: end-off with boundary bd).
  subroutine check1(got, k, eo, bd)
    integer :: got(n), k, eo, bd, i, src
    do i = 1, n
      src = i + k
      if (eo == 0) then
        src = modulo(src - 1, n) + 1
        if (got(i) /= b(src)) fails = fails + 1
      else if (src < 1 .or. src > n) then
        if (got(i) /= bd) fails = fails + 1
      else
        if (got(i) /= b(src)) fails = fails + 1
      end if
    end do
  end subroutine
  ! The matrix shifted by k along dimension dm.
  subroutine check2(got, k, dm, eo, bd)
    integer :: got(n, m), k, dm, eo, bd, i, j, si, sj, ext
    do j = 1, m
      do i = 1, n
        si = i
        sj = j
        if (dm == 1) then
          si = i + k
          ext = n
        else
          sj = j + k
          ext = m
        end if
        if (eo == 0) then
          si = modulo(si - 1, n) + 1
          sj = modulo(sj - 1, m) + 1
        else if (si < 1 .or. si > n .or. sj < 1 .or. sj > m) then
          if (got(i, j) /= bd) fails = fails + 1
          cycle
        end if
        if (got(i, j) /= c(si, sj)) fails = fails + 1
      end do
    end do
  end subroutine
end program shifts
