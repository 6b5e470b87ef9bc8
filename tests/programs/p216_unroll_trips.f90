! Loops whose trip counts run from 0 to 9, with constant and variable
! bounds, a matrix-vector product, a dot product and a division by an
! invariant: the values each loop leaves and the index after it, checked
! against the same sums taken by DO WHILE loops.
program unroll_trips
  implicit none
  integer :: t, i, j, n, k, kw, fails
  real :: a(9,9), x(9), y(9), yw(9), s, sw, d(9), dw(9), q
  integer :: iv(9)
  fails = 0
  do t = 0, 9
    n = t
    k = 0
    do i = 1, n
      k = k * 3 + i
    end do
    kw = 0
    j = 1
    do while (j <= n)
      kw = kw * 3 + j
      j = j + 1
    end do
    if (k /= kw .or. i /= j) fails = fails + 1
    write (*, '(a,i2,a,i8,a,i3)') 'trips', t, ' k', k, ' i', i
  end do
  k = 0
  do i = 1, 0
    k = k + 1
  end do
  if (k /= 0 .or. i /= 1) fails = fails + 1
  write (*, '(a,i3,i3)') 'zero', k, i
  k = 0
  do i = 1, 7
    k = k * 3 + i
  end do
  if (k /= 1636 .or. i /= 8) fails = fails + 1
  write (*, '(a,i8,i3)') 'seven', k, i
  k = 0
  do i = 9, 1, -2
    k = k * 3 + i
  end do
  if (k /= 973 .or. i /= -1) fails = fails + 1
  write (*, '(a,i8,i3)') 'down', k, i
  do j = 1, 9
    x(j) = real(j)
    do i = 1, 9
      a(i, j) = real(i + 2 * j)
    end do
  end do
  q = 4.0
  do t = 0, 9
    n = t
    y = 0.0
    do j = 1, n
      do i = 1, n
        y(i) = y(i) + a(i, j) * x(j)
      end do
    end do
    s = 0.0
    do i = 1, n
      s = s + x(i) * y(i)
    end do
    do i = 1, n
      d(i) = y(i) / q
      iv(i) = i * i
    end do
    yw = 0.0
    sw = 0.0
    i = 1
    do while (i <= n)
      j = 1
      do while (j <= n)
        yw(i) = yw(i) + a(i, j) * x(j)
        j = j + 1
      end do
      dw(i) = yw(i) / q
      sw = sw + x(i) * yw(i)
      i = i + 1
    end do
    if (any(y(1:n) /= yw(1:n)) .or. s /= sw .or. any(d(1:n) /= dw(1:n)) .or. &
        sum(iv(1:n)) /= n * (n + 1) * (2 * n + 1) / 6) fails = fails + 1
    write (*, '(a,i2,f10.1,f8.2,i4)') 'mv', t, s, sum(d(1:n)), sum(iv(1:n))
  end do
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program
