! The matrix-vector product DO J / DO I / Y(I) = Y(I) + A(I,J) * X(J)
! and a dot product, unrolled with scalars for Y(I) and X(J), for sizes
! 0 to 9 and a size whose trip counts leave no remainder.
program matvec_unroll
  implicit none
  integer :: n
  do n = 0, 9
    call run(n)
  end do
  call run(16)
  print '(a)', 'OK'
contains
  subroutine run(n)
    integer, intent(in) :: n
    real :: a(n, n), x(n), y(n), s
    integer :: i, j
    do j = 1, n
      x(j) = j
      do i = 1, n
        a(i, j) = i + 2 * j
      end do
    end do
    call mv(a, x, y, n)
    s = dot(x, y, n)
    print '(i3, f12.1, i4)', n, s, j
  end subroutine
  subroutine mv(a, x, y, n)
    integer n, i, j
    real a(n, n), x(n), y(n)
    do i = 1, n
      y(i) = 0
    end do
    do j = 1, n
      do i = 1, n
        y(i) = y(i) + a(i, j) * x(j)
      end do
    end do
  end subroutine
  real function dot(x, y, n)
    integer n, i
    real x(n), y(n)
    dot = 0
    do i = 1, n
      dot = dot + x(i) * y(i)
    end do
  end function
end program
