! The transformational routines on contiguous operands and on the others:
! sections with steps, lower bounds other than 1, zero-size arrays, DIM on
! each dimension (given by a variable, so that the run-time library does
! the work), the integer, real, complex, logical and character types.
! The values are small integers wherever the order of a sum could show.
module p63m
  implicit none
  integer :: bad = 0
contains
  subroutine check(cond, what)
    logical, intent(in) :: cond
    character(len=*), intent(in) :: what
    if (.not. cond) then
      bad = bad + 1
      print '(2a)', 'FAILED: ', what
    end if
  end subroutine

  ! The product in the order MATMUL sums, element by element.
  subroutine loopmm(a, b, c)
    real(8), intent(in) :: a(:, :), b(:, :)
    real(8), intent(out) :: c(:, :)
    integer :: i, j, k
    do j = 1, size(b, 2)
      do i = 1, size(a, 1)
        c(i, j) = 0
        do k = 1, size(a, 2)
          c(i, j) = c(i, j) + a(i, k) * b(k, j)
        end do
      end do
    end do
  end subroutine

  ! MATMUL of assumed-shape operands (descriptors with strides).
  subroutine mmsec(a, b, c)
    real(8), intent(in) :: a(:, :), b(:, :)
    real(8), intent(out) :: c(:, :)
    c = matmul(a, b)
  end subroutine
end module

program p63_tiffast
  use p63m
  implicit none
  integer, parameter :: n = 300, m = 130, p = 7
  real(8), allocatable :: a(:, :), b(:, :), c(:, :), e(:, :)
  real(8) :: lb(0:3, -1:1), lv(-2:0), r3(2, 3, 4), big(6, 5)
  real(4) :: s4(3, 2), t4(2, 4), u4(3, 4)
  complex(4) :: za(2, 3), zb(3, 2), zc(2, 2)
  complex(8) :: xa(2, 2), xb(2, 2), xc(2, 2), xs(2, 3)
  integer(1) :: i1(2, 2), j1(2, 2)
  integer(2) :: i2(3, 3)
  integer :: ia(2, 3), ib(3, 2), i, j, k, d, zero
  logical :: la(2, 2), lbm(2, 2), lc(2, 2), msk(3)
  character(len=3) :: ch(2, 3), cr(2, 3), cs2(2, 2)
  integer :: sh(2), bd(2), sh3(3), bd3(3)
  real(8) :: v(4), x, nan
  real(8), allocatable :: z0(:, :), z1(:, :), zr(:, :)
  real(4), allocatable :: f4(:, :), g4(:, :), h4(:, :)
  integer :: k4
  complex(8), allocatable :: za2(:, :), zb2(:, :), zc2(:, :)
  real(8) :: g3(6, 5, 4), r64(6, 4), q54(5, 12), b20(20, 12)

  ! MATMUL across the blocks of the kernel, against the loops.
  allocate(a(n, m), b(m, p), c(n, p), e(n, p))
  do j = 1, m
    do i = 1, n
      a(i, j) = mod(i * 7 + j * 3, 11) - 5
    end do
  end do
  do j = 1, p
    do i = 1, m
      b(i, j) = mod(i + j * 5, 7) - 3
    end do
  end do
  c = matmul(a, b)
  call loopmm(a, b, e)
  call check(all(c == e), 'matmul 300x130x7')
  print '(a,3f10.1)', 'mm ', c(1, 1), c(n, p), sum(c)
  ! Not integer-valued: the same order of summation as the loops.
  a = a / 3
  c = matmul(a, b)
  call loopmm(a, b, e)
  call check(maxval(abs(c - e)) < 1d-9, 'matmul of thirds')
  print '(a,2f14.6)', 'mm/3 ', c(1, 1), c(n, p)
  deallocate(c, e)
  ! REAL(4) across the blocks (integer values: exact in any order)
  allocate(f4(n, m), g4(m, p), h4(n, p))
  f4 = real(nint(a * 3), 4)
  g4 = real(b, 4)
  h4 = matmul(f4, g4)
  k4 = 0
  do j = 1, p
    do i = 1, n
      if (h4(i, j) /= sum(f4(i, :) * g4(:, j))) k4 = k4 + 1
    end do
  end do
  call check(k4 == 0, 'matmul of REAL(4)')
  print '(a,2f10.1)', 'mm4 ', h4(n, 1), sum(h4)

  ! COMPLEX(8) across the blocks (integer parts: exact in any order)
  allocate(za2(n, m), zb2(m, p), zc2(n, p))
  do j = 1, m
    do i = 1, n
      za2(i, j) = cmplx(mod(i * 3 + j, 7) - 3, mod(i + 2 * j, 5) - 2, 8)
    end do
  end do
  do j = 1, p
    do i = 1, m
      zb2(i, j) = cmplx(mod(i + j, 4) - 1, -mod(i * j, 3), 8)
    end do
  end do
  zc2 = matmul(za2, zb2)
  k4 = 0
  do j = 1, p
    do i = 1, n
      if (zc2(i, j) /= sum(za2(i, :) * zb2(:, j))) k4 = k4 + 1
    end do
  end do
  call check(k4 == 0, 'matmul of COMPLEX(8)')
  print '(a,4f10.1)', 'mmz ', zc2(n, 1), sum(zc2)

  ! Sections with steps on both sides, and into a section of the result.
  do j = 1, m
    do i = 1, n
      a(i, j) = mod(i * 5 + j * 2, 13) - 6
    end do
  end do
  allocate(c(n, p), e(n, p))
  c = 0
  c(1:n:3, 1:p:2) = matmul(a(1:n:3, 2:m:2), b(1:m:2, 1:p:2))
  call loopmm(a(1:n:3, 2:m:2), b(1:m:2, 1:p:2), e(1:100, 1:4))
  call check(all(c(1:n:3, 1:p:2) == e(1:100, 1:4)), 'matmul of sections')
  call check(all(c(2:n:3, :) == 0), 'matmul section: others untouched')
  call mmsec(a(1:n:3, 2:m:2), b(1:m:2, 1:p:2), e(1:100, 1:4))
  call check(all(c(1:n:3, 1:p:2) == e(1:100, 1:4)), 'matmul of descriptors')
  print '(a,f14.1)', 'mmsec ', sum(c)

  ! Lower bounds other than 1; vector times matrix and matrix times vector.
  do j = -1, 1
    do i = 0, 3
      lb(i, j) = i - 2 * j
    end do
  end do
  lv = (/ 1, -2, 3 /)
  print '(a,4f6.1)', 'mv ', matmul(lb, lv)
  print '(a,3f6.1)', 'vm ', matmul((/ 1d0, 0d0, 2d0, -1d0 /), lb)
  print '(a,2f6.1)', 'vm2 ', matmul(lv(-1:0), lb(1:2, 0:1))

  ! Zero-size operands: an empty inner extent gives zeros.
  zero = 0
  allocate(z0(3, zero), z1(zero, 2), zr(3, 2))
  zr = 7
  zr = matmul(z0, z1)
  call check(all(zr == 0), 'matmul with inner extent 0')
  print '(a,i3,i3)', 'mm0 ', size(matmul(transpose(z1), transpose(z0))), size(matmul(z0, z1(:, 1:zero)))

  ! Other types.
  s4 = reshape((/ 1, 2, 3, 4, 5, 6 /), (/ 3, 2 /))
  t4 = reshape((/ 1, -1, 2, 0, 0, 3, 1, 1 /), (/ 2, 4 /))
  u4 = matmul(s4, t4)
  print '(a,12f5.0)', 'r4 ', u4
  za = reshape((/ (cmplx(i, -i), i = 1, 6) /), (/ 2, 3 /))
  zb = reshape((/ (cmplx(2 - i, i), i = 1, 6) /), (/ 3, 2 /))
  zc = matmul(za, zb)
  print '(a,8f6.0)', 'z8 ', zc
  xa = reshape((/ (1d0, 2d0), (3d0, -1d0), (0d0, 1d0), (2d0, 2d0) /), (/ 2, 2 /))
  xb = conjg(transpose(xa))
  xc = matmul(xa, xb)
  print '(a,8f6.0)', 'z16 ', xc
  xs = reshape((/ (cmplx(i, 1, 8), i = 1, 6) /), (/ 2, 3 /))
  xc = matmul(xs(:, 1:3:2), xa)
  print '(a,8f6.0)', 'z16s ', xc
  i1 = reshape((/ 100_1, 2_1, -3_1, 4_1 /), (/ 2, 2 /))
  j1 = matmul(i1, i1)
  print '(a,4i6)', 'i1 ', j1
  i2 = reshape((/ (int(i * 1000 - 4000, 2), i = 1, 9) /), (/ 3, 3 /))
  print '(a,9i7)', 'i2 ', matmul(i2, i2(:, 3:1:-1))
  ia = reshape((/ 1, 2, 3, 4, 5, 6 /), (/ 2, 3 /))
  ib = reshape((/ 1, 0, -1, 2, 1, 0 /), (/ 3, 2 /))
  print '(a,4i5)', 'i4 ', matmul(ia, ib)
  print '(a,4f6.1)', 'mix ', matmul(ia, real(ib, 8) / 2)
  la = reshape((/ .true., .false., .false., .true. /), (/ 2, 2 /))
  lbm = reshape((/ .false., .false., .true., .true. /), (/ 2, 2 /))
  lc = matmul(la, lbm)
  print '(a,4l2)', 'l ', lc

  ! Reductions with DIM on each dimension, through a variable.
  do k = 1, 4
    do j = 1, 3
      do i = 1, 2
        r3(i, j, k) = i * 100 + j * 10 + k
      end do
    end do
  end do
  do d = 1, 3
    print '(a,i2,12f7.0)', 'sum dim', d, sum(r3, dim=d)
    print '(a,i2,12f7.0)', 'max dim', d, maxval(r3, dim=d)
    print '(a,i2,12f7.0)', 'min dim', d, minval(r3, dim=d)
  end do
  d = 2
  print '(a,8f9.0)', 'prod ', product(r3(:, 1:3:2, :), dim=d)
  print '(a,4f7.0)', 'sum sec ', sum(r3(2, :, :), dim=d - 1)
  print '(a,4f7.0)', 'sum msk ', sum(r3(1, :, :), dim=1, mask=.true.)
  print '(a,4f7.0)', 'sum nomsk ', sum(r3(1, :, :), dim=1, mask=.false.)
  print '(a,3f7.0)', 'sum lb ', sum(lb, dim=d - 1)
  print '(a,4f7.0)', 'max lb ', maxval(lb, dim=d)
  big = 0
  big(2, :) = (/ -1, 5, 2, 8, 3 /)
  print '(a,6f5.0)', 'max dim2 ', maxval(big, dim=d)
  print '(a,3es12.4)', 'max empty ', maxval(z0, dim=d)
  print '(a,4i12)', 'i4 empty ', maxval(ia(:, 1:zero), dim=d), minval(ia(:, 1:zero), dim=d)
  print '(a,3i5)', 'i1 sum ', sum(reshape((/ (int(i * 20, 1), i = 1, 6) /), (/ 2, 3 /)), dim=d - 1)
  print '(a,3i7)', 'i2 prod ', product(i2, dim=d - 1)
  print '(a,5i8)', 'i4 max ', maxval(ia, dim=d - 1), minval(ia, dim=d)
  print '(a,4f6.0)', 'z sum ', sum(xs, dim=d)
  print '(a,4f8.0)', 'z prod ', product(xs, dim=d)
  print '(a,6f6.0)', 'z8 sum ', sum(za, dim=d - 1)
  x = 0
  nan = x / x
  big(3, :) = (/ nan, 1d0, -2d0, nan, 4d0 /)
  big(4, :) = -huge(x)
  big(4, :) = big(4, :) * 2
  print '(a,6f8.1)', 'max nan ', maxval(big, dim=d)
  print '(a,6f8.1)', 'min nan ', minval(big, dim=d)

  ! CSHIFT and EOSHIFT with DIM through a variable.
  ch = reshape((/ 'ab ', 'cd ', 'ef ', 'gh ', 'ij ', 'kl ' /), (/ 2, 3 /))
  do d = 1, 2
    print '(a,i2,6i3)', 'cs', d, cshift(ia, 1, dim=d)
    print '(a,i2,6i3)', 'cs-', d, cshift(ia, -4, dim=d)
    print '(a,i2,6i3)', 'eo', d, eoshift(ia, 1, dim=d)
    print '(a,i2,6i3)', 'eob', d, eoshift(ia, -1, boundary=9, dim=d)
    print '(a,i2,6i3)', 'eo7', d, eoshift(ia, 7, boundary=9, dim=d)
    cr = cshift(ch, 2, dim=d)
    print '(a,i2,6(1x,a))', 'csc', d, cr
    cr = eoshift(ch, 1, boundary='** ', dim=d)
    print '(a,i2,6(1x,a))', 'eoc', d, cr
    cr = eoshift(ch, -1, dim=d)
    print '(a,i2,6(1x,a))', 'eoc0', d, cr
  end do
  d = 2
  sh = (/ 1, -1 /)
  bd = (/ 7, 8 /)
  sh3 = (/ 1, 0, -1 /)
  bd3 = (/ 7, 8, 9 /)
  print '(a,6i3)', 'csa ', cshift(ia, sh, dim=d)
  sh(2) = -2
  print '(a,6i3)', 'eoa ', eoshift(ia, sh, boundary=bd, dim=d)
  print '(a,6i3)', 'eoa1 ', eoshift(ia, sh3, boundary=bd3, dim=d - 1)
  print '(a,6i3)', 'eoa2 ', eoshift(ia, sh3, dim=d - 1)
  print '(a,6f5.0)', 'cs sec ', cshift(r3(1, :, 1:4:2), 1, dim=d)
  print '(a,8f5.0)', 'eo lb ', eoshift(lb(:, 0:1), -1, boundary=-1d0, dim=d - 1)
  print '(a,6f5.0)', 'cs z ', cshift(xs(1, :), 1)
  print '(a,4l2)', 'cs l ', cshift(la, 1, dim=d)

  ! SPREAD with DIM through a variable.
  v = (/ 1, 2, 3, 4 /)
  do d = 1, 2
    print '(a,i2,12f4.0)', 'spread', d, spread(v(1:3), d, 4)
  end do
  do d = 1, 3
    print '(a,i2,12i3)', 'spread2', d, spread(ia, d, 2)
  end do
  d = 1
  print '(a,6f4.0)', 'spread sec ', spread(v(1:4:2), d + 1, 3)
  print '(a,i3)', 'spread 0 ', size(spread(v, d, zero))
  cs2 = spread(ch(1, 1:2), d + 1, 2)
  print '(a,4(1x,a))', 'spread c ', cs2

  ! Sections with steps as arguments and as the places of results.
  do k = 1, 4
    do j = 1, 5
      do i = 1, 6
        g3(i, j, k) = i * 100 + j * 10 + k
      end do
    end do
  end do
  d = 2
  r64 = 0
  r64(1:6:2, :) = sum(g3(1:6:2, :, :), dim=d)
  print '(a,12f6.0)', 'secsum ', r64(1:6:2, :)
  q54 = 0
  q54(:, 1:12:3) = minval(g3(1:6:2, :, :), dim=d - 1)
  print '(a,20f6.0)', 'secmin ', q54(:, 1:12:3)
  b20 = 0
  b20(1:20:4, 1:12:3) = cshift(g3(2, :, :), 2, dim=d - 1)
  print '(a,20f6.0)', 'seccs ', b20(1:20:4, 1:12:3)
  b20(1:8:4, 1:12:3) = eoshift(g3(3:6:3, 1, :), -1, boundary=-7d0, dim=d)
  print '(a,8f6.0)', 'seceo ', b20(1:8:4, 1:12:3)
  print '(a,12f5.0)', 'secsp ', spread(g3(1, 1:5:2, 2), d, 4)

  ! PACK with a scalar mask and a mask array.
  msk = (/ .true., .false., .true. /)
  print '(a,6i3)', 'pack ', pack(ia, .true.)
  print '(a,i3)', 'pack f ', size(pack(ia, .false.))
  print '(a,2f5.0)', 'pack m ', pack(v(1:3), msk)
  print '(a,4f5.0)', 'pack v ', pack(v(1:3), .true., (/ 9d0, 9d0, 9d0, 9d0 /))

  if (bad == 0) print '(a)', 'OK'
end program
