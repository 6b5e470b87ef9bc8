! COMPLEX(8) products to the last bit: in a loop over arrays (an FFT's
! butterfly, with a factor the loop does not change), element by
! element, a running product, a factor from a function, and parts whose
! products round, overflow, are subnormal or infinite.  The bits
! are printed (high word first); both halves of each product are the
! rounded sums of the rounded products.
program p590
  implicit none
  integer, parameter :: n = 9
  complex(8) :: x(n), y(n), z(n), u, acc, w
  integer :: i
  real(8) :: big, small, inf
  big = huge(1.0d0)
  small = tiny_of()
  inf = big * 2.0d0
  x = (/ (dcmplx(1.0d0 / i, -0.3d0 * i), i = 1, n) /)
  y = (/ (dcmplx(0.1d0 * i, 1.0d0 / (i + 2)), i = 1, n) /)
  x(7) = dcmplx(big, 1.0d0)
  y(7) = dcmplx(2.0d0, big)
  x(8) = dcmplx(small, 3.0d0 * small)
  y(8) = dcmplx(0.5d0, 0.25d0)
  x(9) = dcmplx(inf, 1.0d0)
  y(9) = dcmplx(0.5d0, 0.25d0)
  u = (0.7071067811865476d0, -0.7071067811865475d0)
  do i = 1, n
    z(i) = u * (x(i) - y(i))
  end do
  do i = 1, n
    call show('butterfly', i, z(i))
  end do
  do i = 1, n
    z(i) = x(i) * y(i)
  end do
  do i = 1, n
    call show('pairs', i, z(i))
  end do
  acc = (1.0d0, 0.0d0)
  w = (0.99d0, 0.1d0)
  do i = 1, n
    acc = acc * w
    z(i) = acc
  end do
  call show('running', n, z(n))
  call show('function', 1, twist(x(3)) * x(4))
  print '(a)', 'OK'
contains
  real(8) function tiny_of()
    tiny_of = tiny(1.0d0) / 8.0d0
  end function tiny_of
  complex(8) function twist(c)
    complex(8), intent(in) :: c
    twist = conjg(c) + (0.0d0, 1.0d0)
  end function twist
end program p590

subroutine show(what, k, v)
  implicit none
  character(*), intent(in) :: what
  integer, intent(in) :: k
  complex(8), intent(in) :: v
  complex(8) :: c
  integer :: b(4)
  equivalence (c, b)
  c = v
  print '(a, i3, 2(1x, 2z8.8))', what, k, b(2), b(1), b(4), b(3)
end subroutine show
