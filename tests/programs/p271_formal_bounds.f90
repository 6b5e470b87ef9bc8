! Array formals whose bounds are other formals, called with constants:
! whole arrays of the same shape, of another rank, longer than the formal,
! an element, a lower bound taken from a formal, an empty array.
subroutine scale(a, n, s)
  integer n
  real a(n), s
  integer i
  do i = 1, n
    a(i) = a(i) * s
  end do
end subroutine

subroutine grid(b, m, n)
  integer m, n
  real b(m, n)
  integer i, j
  do j = 1, n
    do i = 1, m
      b(i, j) = b(i, j) + 100 * i + j
    end do
  end do
end subroutine

subroutine lowup(c, l, u)
  integer l, u
  integer c(l:u)
  integer k
  do k = l, u
    c(k) = c(k) + k
  end do
end subroutine

program formal_bounds
  real x(5), y(3, 4), z(12), w(4, 3, 2)
  integer iv(0:6), i, j, k
  x = (/ (real(i), i = 1, 5) /)
  y = 0.0
  z = 1.0
  w = 0.5
  iv = 10
  call scale(x, 5, 2.0)
  call scale(z, 6, 3.0)
  call grid(y, 3, 4)
  call grid(z, 4, 3)
  call grid(w, 4, 3)
  call grid(y(1, 2), 3, 2)
  call lowup(iv, -2, 4)
  call scale(x, 0, 5.0)
  print '(5f8.1)', x
  do j = 1, 4
    print '(3f8.1)', (y(i, j), i = 1, 3)
  end do
  print '(6f8.1)', z
  do k = 1, 2
    do j = 1, 3
      print '(4f8.1)', (w(i, j, k), i = 1, 4)
    end do
  end do
  print '(7i5)', iv
  if (any(iv /= (/ 8, 9, 10, 11, 12, 13, 14 /)) .or. z(7) /= 303.0) print *, 'wrong'
  print '(a)', 'OK'
end program
