! A complex sum in the second unit of a file, after a unit that computes
! complex values: each unit's frame holds its own scratch storage.
subroutine roots(n, w)
  integer n, m, k, i, j, l
  double complex w(n)
  double precision t, x
  m = 3
  w(1) = m
  k = 2
  l = 1
  do j = 1, m
    t = 3.14159d0 / l
    do i = 0, l - 1
      x = i * t
      w(i + k) = dcmplx(cos(x), sin(x))
    end do
    k = k + l
    l = 2 * l
  end do
end subroutine
subroutine total(s, u, n)
  integer n, i
  double complex s, u(n, n)
  s = (0d0, 0d0)
  do i = 1, n
    s = s + u(1, i)
  end do
  s = s / dble(n)
end subroutine
program p380_cpx_scratch
  double complex u(64), s, w(8)
  integer i
  do i = 1, 64
    u(i) = dcmplx(i, -i)
  end do
  call roots(8, w)
  call total(s, u, 8)
  print '(2f8.1)', s
  print '(2f8.3)', w(8)
  print '(a)', 'OK'
end program
