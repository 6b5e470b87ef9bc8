! Loop nests that scalar replacement reorders and the unroll choice marks
! for unrolling, run at every trip count from 0 to 9: the results must not
! depend on how the loops are split into copies and remainders.
program unroll_trips
  implicit none
  integer, parameter :: m = 9
  real*8 y(m), a(m,m), x(m), b(m,m), c(m), d
  real*8 s, p
  integer n, i, j, k
  do n = 0, m
    do j = 1, m
      x(j) = j * 0.5d0
      c(j) = 1.0d0 / j
      y(j) = 1.0d0
      do i = 1, m
        a(i,j) = i + 10 * j
        b(i,j) = i - j
      end do
    end do
    ! Y(I) stays in a scalar across J.
    do j = 1, n
      do i = 1, n
        y(i) = y(i) + a(i,j) * x(j)
      end do
    end do
    ! A dot product and a product reduction.
    s = 0
    p = 1
    do i = 1, n
      s = s + x(i) * y(i)
      p = p * (1.0d0 + c(i))
    end do
    ! A parallel outer loop, a division by an invariant divisor.
    d = 4.0d0
    do j = 1, n
      do i = 1, n
        b(i,j) = b(i,j) / d + c(j)
      end do
    end do
    ! A recurrence along I.
    do j = 1, n
      do i = 2, n
        a(i,j) = a(i-1,j) + b(i,j)
      end do
    end do
    ! A GOTO inside the body.
    k = 0
    do i = 1, n
      if (mod(i, 3) == 0) goto 10
      k = k + i
10    continue
    end do
    write (*, '(i2, 3f14.4, f12.6, i4)') n, sum(y), s, sum(a(1:n,1:n)) + sum(b(1:n,1:n)), p, k
  end do
  print '(a)', 'OK'
end program
