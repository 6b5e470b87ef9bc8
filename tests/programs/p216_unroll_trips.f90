! Loops whose trip counts run from 0 to 9, with constant and variable
! bounds, a matrix-vector product and a dot product: the values each loop
! leaves, and the index after it.
program unroll_trips
  implicit none
  integer :: t, i, j, n, k
  real :: a(9,9), x(9), y(9), s, d(9)
  integer :: iv(9)
  do t = 0, 9
    n = t
    k = 0
    do i = 1, n
      k = k * 3 + i
    end do
    write (*, '(a,i2,a,i8,a,i3)') 'trips', t, ' k', k, ' i', i
  end do
  k = 0
  do i = 1, 0
    k = k + 1
  end do
  write (*, '(a,i3,i3)') 'zero', k, i
  k = 0
  do i = 1, 7
    k = k * 3 + i
  end do
  write (*, '(a,i8,i3)') 'seven', k, i
  k = 0
  do i = 9, 1, -2
    k = k * 3 + i
  end do
  write (*, '(a,i8,i3)') 'down', k, i
  do j = 1, 9
    x(j) = real(j)
    do i = 1, 9
      a(i, j) = real(i + 2 * j)
    end do
  end do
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
      d(i) = y(i) / 4.0
      iv(i) = i * i
    end do
    write (*, '(a,i2,f10.1,f8.2,i4)') 'mv', t, s, sum(d(1:n)), sum(iv(1:n))
  end do
end program
