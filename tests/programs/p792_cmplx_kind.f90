! CMPLX with a KIND argument makes both parts in that kind: REAL(8) parts
! keep every digit in a COMPLEX(8) result, and a COMPLEX(4) result rounds
! them once.
program p792_cmplx_kind
  implicit none
  real(8) :: x, y
  complex(8) :: z
  complex :: w
  integer :: bad
  x = 1.0d0
  y = 1.0d0 / 7.0d0
  z = cmplx(x, y, 8)
  w = cmplx(x, y)
  print '(2f20.16)', z
  print '(2f20.16)', cmplx(x, y, kind=8)
  print '(2f12.8)', w
  bad = 0
  if (aimag(z) /= y .or. real(z) /= x) bad = bad + 1
  if (aimag(cmplx(y, x, 8)) /= x .or. real(cmplx(y, x, 8)) /= y) bad = bad + 1
  if (aimag(w) /= real(y)) bad = bad + 1
  if (kind(cmplx(x, y, 8)) /= 8 .or. kind(cmplx(x, y)) /= 4) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program
