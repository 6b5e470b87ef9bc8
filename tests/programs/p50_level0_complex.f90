! COMPLEX arithmetic, comparisons, conversions, function results and
! arguments (the level-0 code generator keeps them in memory).
program p50_level0_complex
  implicit none
  complex :: x, y, z(3)
  complex(8) :: p, q
  real :: r
  integer :: i
  x = (1.0, 2.0)
  y = (3.0, -1.5)
  z(1) = x * y
  z(2) = x / y
  z(3) = -x + 2.0
  write (*, '(6f12.6)') z
  write (*, '(3f12.6, 2l3)') abs(x), real(y), aimag(y), x == y, x /= y
  p = (1.0d0, -2.0d0)
  q = p / (0.5d0, 4.0d0)
  write (*, '(4f16.10)') q, conjg(q)
  q = (1.0d-300, 1.0d-300) / (3.0d-300, 4.0d-300)
  write (*, '(2f16.10)') q
  r = 3.0
  x = r
  write (*, '(6f12.6)') x, x * r, cf(x, y)
  do i = 1, 3
    z(i) = z(i) * i
  end do
  write (*, '(6f12.6)') sum(z), z(2)
  if (cmplx(2, 3) * (0.0, 1.0) /= (-3.0, 2.0)) stop 1
  print '(a)', 'OK'
contains
  complex function cf(a, b)
    complex, intent(in) :: a, b
    cf = a * conjg(b) - (0.5, 0.25)
  end function cf
end program p50_level0_complex
