! Transformational intrinsics and constructors over PARAMETER-sized arrays:
! reductions (all-negative REAL*8 data for MAXVAL and MINVAL), COUNT, ANY,
! ALL, MAXLOC, MINLOC, DOT_PRODUCT of REAL and COMPLEX vectors, CSHIFT and
! EOSHIFT by constant and variable amounts along both dimensions, UNPACK,
! SHAPE, SIZE, LBOUND, UBOUND, constructors with nested implied DOs,
! WHERE/ELSEWHERE whose mask reads the left side.  SPREAD, PACK, triangular
! constructors and RESHAPE of a constructor use stack temporaries, which
! FORTRAN 77 cannot declare: the program suite runs those.  io_items.f90
! writes reductions and array-valued intrinsics as items of I/O lists.
program transform
  call run
end program

! The work is in a subroutine: temporaries sized at run time are automatic
! arrays there.
subroutine run
  integer, parameter :: n = 6
  real :: a(n), b(n), m(3, 4), r(4, 3), s, t
  real*8 :: d(n), dmax, dmin
  complex :: u(3), v(3), w
  integer :: i, j, k, ml(1), ml2(2), cnt, sh(2), iv(10)
  logical :: l1, l2, msk(n)
  do i = 1, n
    a(i) = i * (-1) ** i
    d(i) = -1.5d0 * i - 0.25d0
  end do
  do j = 1, 4
    do i = 1, 3
      m(i, j) = i + 10 * j
    end do
  end do
  s = sum(a)
  t = product(a(1:4))
  write (6, '(2f10.2)') s, t
  dmax = maxval(d)
  dmin = minval(d)
  write (6, '(2f10.3)') dmax, dmin
  cnt = count(a > 0)
  l1 = any(a > 5)
  l2 = all(a < 7)
  write (6, '(i4, 2l3)') cnt, l1, l2
  ml = maxloc(a)
  ml2 = minloc(m)
  write (6, '(3i4)') ml, ml2
  s = dot_product(a, a)
  u = (/ (1.0, 2.0), (0.5, -1.0), (3.0, 0.0) /)
  v = (/ (2.0, 1.0), (1.0, 1.0), (-1.0, 0.5) /)
  w = dot_product(u, v)
  write (6, '(3f10.2)') s, w
  b = cshift(a, 2)
  write (6, '(6f6.1)') b
  k = -3
  b = cshift(a, k)
  write (6, '(6f6.1)') b
  b = eoshift(a, 1)
  write (6, '(6f6.1)') b
  b = eoshift(a, -2, 9.0)
  write (6, '(6f6.1)') b
  r = 0
  m = cshift(m, 1, 2)
  write (6, '(4f6.1)') ((m(i, j), j = 1, 4), i = 1, 3)
  m = eoshift(m, k + 2, dim=1)
  write (6, '(4f6.1)') ((m(i, j), j = 1, 4), i = 1, 3)
  msk = a > 0
  b = 0
  cnt = count(msk)
  write (6, '(6f6.1)') b
  b = unpack(b(1:n), .not. msk, a)
  write (6, '(6f6.1)') b
  sh = shape(m)
  ml = lbound(a)
  write (6, '(6i4)') sh, size(m), size(m, 2), ml, ubound(m, 2)
  iv = (/ ((i * 10 + j, j = 1, 2), i = 1, 5) /)
  write (6, '(10i4)') iv
  where (a > 0)
    a = a * 2
  elsewhere
    a = -a + 1
  end where
  write (6, '(6f6.1)') a
  where (a(n:1:-1) > 5) a = 0
  write (6, '(6f6.1)') a
end subroutine
