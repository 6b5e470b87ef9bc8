! COMPLEX values stored into array elements (of dummies, allocatables,
! pointers, components and COMMON), and REAL and INTEGER values turned
! into COMPLEX within expressions, checked against their parts.
module cstore
  implicit none
  type pair
    complex(8) :: c(3)
    complex(4) :: s
  end type
contains
  subroutine butterfly(x, y, w, n)
    integer, intent(in) :: n
    complex(8), intent(inout) :: x(n), y(n)
    complex(8), intent(in) :: w(n)
    complex(8) :: t
    integer :: i
    do i = 1, n
      t = w(i) * y(i)
      y(i) = (x(i) - t) * 0.5d0
      x(i) = (x(i) + t) * 0.5d0
    end do
  end subroutine
end module

program p803_complex_element_stores
  use cstore
  implicit none
  integer, parameter :: n = 6
  complex(8) :: x(n), y(n), w(n), x0(n), y0(n), t
  complex(4) :: s4(n)
  complex(8), allocatable :: a(:)
  complex(8), pointer :: p(:)
  complex(8), target :: tg(2 * n)
  type(pair) :: q(2)
  complex(8) :: cm(n)
  common /cblk/ cm
  real(4) :: r4
  integer :: i, k, bad
  bad = 0
  tg = 0
  do i = 1, n
    w(i) = cos(0.5d0 * i) + (0.0d0, -1.0d0) * sin(0.5d0 * i)
    x(i) = cmplx(i, -2 * i, 8) / 8
    y(i) = cmplx(3 - i, i, 8) / 4
  end do
  x0 = x
  y0 = y
  call butterfly(x, y, w, n)
  do i = 1, n
    t = w(i) * y0(i)
    if (x(i) /= (x0(i) + t) * 0.5d0 .or. y(i) /= (x0(i) - t) * 0.5d0) bad = bad + 1
  end do
  print '(a,4f12.8)', 'butterfly', x(1), y(n)
  allocate (a(n))
  p => tg(2::2)
  do i = 1, n
    a(i) = x(i) * 2.0d0
    p(i) = y(i) * i
    q(1 + mod(i, 2))%c(1 + mod(i, 3)) = x(i) + y(i)
    cm(i) = -x(i)
    k = n + 1 - i
    s4(k) = cmplx(real(i), -real(i)) * 0.25
    r4 = i
    s4(k) = s4(k) + r4
  end do
  do i = 1, n
    if (real(a(i)) /= 2 * real(x(i)) .or. aimag(a(i)) /= 2 * aimag(x(i))) bad = bad + 1
    if (p(i) /= y(i) * i .or. tg(2 * i - 1) /= (0.0d0, 0.0d0)) bad = bad + 1
    if (cm(i) /= -x(i)) bad = bad + 1
    if (s4(n + 1 - i) /= cmplx(1.25 * i, -0.25 * i)) bad = bad + 1
  end do
  if (q(2)%c(2) /= x(1) + y(1) .or. q(1)%c(1) /= x(6) + y(6)) bad = bad + 1
  ! a REAL or INTEGER turned COMPLEX has an imaginary part of +0
  t = -0.0d0
  t = t * 1
  print '(a,2f6.2,l2)', 'zero', t, sign(1.0d0, aimag(t)) > 0
  x(1) = 3
  x(2) = -1.5d0 * x(2)
  if (x(1) /= (3.0d0, 0.0d0) .or. aimag(x(1)) /= 0) bad = bad + 1
  print '(a,4f12.8)', 'stores', a(2), p(3)
  print '(a,4f8.3)', 'single', s4(1), s4(n)
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print *, 'FAIL', bad
  end if
end program
