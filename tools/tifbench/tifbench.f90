! The transformational routines and unformatted array transfers, timed:
! every kernel runs three times (the quick ones five calls a time) and the
! fastest time (wall clock, seconds per call) is printed as "name seconds",
! then a checksum of the results, so that no kernel can be left out.  tifbench.sh builds it with yf90 and
! with gfortran and prints the two side by side.
module tifbench_clock
  implicit none
  integer, parameter :: dp = kind(1d0)
contains
  real(dp) function now()
    integer :: c, r
    call system_clock(c, r)
    now = real(c, dp) / real(r, dp)
  end function

  subroutine report(name, t)
    character(len=*), intent(in) :: name
    real(dp), intent(in) :: t
    print '(a,1x,f10.5)', name, t
  end subroutine
end module

program tifbench
  use tifbench_clock
  implicit none
  integer, parameter :: nm = 500, nm2 = 1000, n = 2000, nv = 10000000
  real(dp), allocatable :: a(:, :), b(:, :), c(:, :), r(:, :), v(:), w(:), s(:)
  real, allocatable :: a4(:, :), b4(:, :), c4(:, :)
  logical, allocatable :: msk(:, :)
  real(dp) :: t0, best, check
  integer :: i, j, rep, d, np, it
  integer, parameter :: nr = 5

  check = 0

  ! MATMUL of 500 x 500 REAL(8)
  allocate(a(nm, nm), b(nm, nm), c(nm, nm))
  do j = 1, nm
    do i = 1, nm
      a(i, j) = mod(i + 2 * j, 17) * 0.125_dp - 1
      b(i, j) = mod(3 * i + j, 13) * 0.25_dp - 1.5_dp
    end do
  end do
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    c = matmul(a, b)
    best = min(best, now() - t0)
    a(1, 1) = a(1, 1) + c(2, 2) * 1d-9
  end do
  call report('matmul_500x500_r8', best)
  check = check + sum(c)
  deallocate(a, b, c)

  ! MATMUL of 1000 x 1000 REAL(8) and REAL(4)
  allocate(a(nm2, nm2), b(nm2, nm2), c(nm2, nm2))
  do j = 1, nm2
    do i = 1, nm2
      a(i, j) = mod(i + 2 * j, 17) * 0.125_dp - 1
      b(i, j) = mod(3 * i + j, 13) * 0.25_dp - 1.5_dp
    end do
  end do
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    c = matmul(a, b)
    best = min(best, now() - t0)
  end do
  call report('matmul_1000x1000_r8', best)
  check = check + sum(c)
  allocate(a4(nm2, nm2), b4(nm2, nm2), c4(nm2, nm2))
  a4 = real(a, 4)
  b4 = real(b, 4)
  deallocate(a, b, c)
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    c4 = matmul(a4, b4)
    best = min(best, now() - t0)
  end do
  call report('matmul_1000x1000_r4', best)
  check = check + sum(real(c4, dp))
  deallocate(a4, b4, c4)

  ! Unformatted WRITE and READ of 10^7 REAL(8) in one record
  allocate(v(nv), w(nv))
  do i = 1, nv
    v(i) = i * 0.37_dp
  end do
  open(10, file='tifbench.dat', status='replace', form='unformatted')
  best = huge(best)
  do rep = 1, 3
    rewind(10)
    t0 = now()
    write(10) v
    rewind(10)
    read(10) w
    best = min(best, now() - t0)
  end do
  close(10, status='delete')
  call report('unformatted_write_read_1e7_r8', best)
  check = check + w(nv)

  ! DOT_PRODUCT of 10^7 elements
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, 5
      check = check + dot_product(v, w) * 1d-20
    end do
    best = min(best, (now() - t0) / 5)
  end do
  call report('dot_product_1e7', best)
  deallocate(w)

  ! SUM of 10^7 elements
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, 5
      check = check + sum(v) * 1d-20
    end do
    best = min(best, (now() - t0) / 5)
  end do
  call report('sum_1e7', best)
  deallocate(v)

  ! 2000 x 2000 arrays: reductions along each dimension (DIM given by a
  ! variable), TRANSPOSE, RESHAPE, SPREAD, CSHIFT, EOSHIFT, PACK, UNPACK
  allocate(a(n, n), r(n, n), s(n), msk(n, n))
  do j = 1, n
    do i = 1, n
      a(i, j) = mod(i * 7 + j * 3, 101) - 50
    end do
  end do
  do d = 1, 2
    best = huge(best)
    do rep = 1, 3
      t0 = now()
      do it = 1, nr
        s = sum(a, dim=d)
      end do
      best = min(best, (now() - t0) / nr)
    end do
    call report(merge('sum_dim1_4e6   ', 'sum_dim2_4e6   ', d == 1), best)
    check = check + s(n)
    best = huge(best)
    do rep = 1, 3
      t0 = now()
      do it = 1, nr
        s = maxval(a, dim=d)
      end do
      best = min(best, (now() - t0) / nr)
    end do
    call report(merge('maxval_dim1_4e6', 'maxval_dim2_4e6', d == 1), best)
    check = check + s(1)
  end do
  d = 2
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, nr
      r = transpose(a)
    end do
    best = min(best, (now() - t0) / nr)
  end do
  call report('transpose_4e6', best)
  check = check + r(1, n)
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, nr
      r = reshape(a(:, n:1:-1), (/ n, n /))
    end do
    best = min(best, (now() - t0) / nr)
  end do
  call report('reshape_4e6', best)
  check = check + r(n, 1)
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, nr
      r = spread(a(:, rep), d, n)
    end do
    best = min(best, (now() - t0) / nr)
  end do
  call report('spread_4e6', best)
  check = check + r(n, n)
  do d = 1, 2
    best = huge(best)
    do rep = 1, 3
      t0 = now()
      do it = 1, nr
        r = cshift(a, 3, dim=d)
      end do
      best = min(best, (now() - t0) / nr)
    end do
    call report(merge('cshift_dim1_4e6 ', 'cshift_dim2_4e6 ', d == 1), best)
    check = check + r(1, 1)
    best = huge(best)
    do rep = 1, 3
      t0 = now()
      do it = 1, nr
        r = eoshift(a, -5, boundary=1.5_dp, dim=d)
      end do
      best = min(best, (now() - t0) / nr)
    end do
    call report(merge('eoshift_dim1_4e6', 'eoshift_dim2_4e6', d == 1), best)
    check = check + r(3, 3)
  end do
  msk = a > 0
  np = count(msk)
  allocate(v(np))
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, nr
      v = pack(a, msk)
    end do
    best = min(best, (now() - t0) / nr)
  end do
  call report('pack_4e6', best)
  check = check + v(np)
  best = huge(best)
  do rep = 1, 3
    t0 = now()
    do it = 1, nr
      r = unpack(v, msk, a)
    end do
    best = min(best, (now() - t0) / nr)
  end do
  call report('unpack_4e6', best)
  check = check + r(n, n)
  print '(a,1x,es22.14)', 'checksum', check
end program
