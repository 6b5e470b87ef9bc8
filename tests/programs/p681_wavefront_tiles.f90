! Nests that the parallel pass runs as a wavefront of tiles: the tiles of
! a skewed and blocked nest are visited along anti-diagonals, each tile
! once, whatever the sizes of its blocks.
subroutine put(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine put

subroutine diagonal(x, y)
  implicit none
  integer, intent(inout) :: x(13,10)
  integer, intent(in) :: y
  integer :: i, j, lo, hi
  lo = 2
  hi = 8
  do j = 1, 13
    do i = lo-1, hi
      x(i+2,i+2) = mod(x(4,i+2) + (ieor(5, 77) + 3 + x(j,i+1)) * ((y + i) / 5), 1000)
    end do
  end do
end subroutine diagonal

program wavefront_tiles
  implicit none
  integer :: p(180,140), q(11,15), r(13,10), i, j, n, k2, k5
  integer, target :: e(0:6,2:6)
  real(8) :: t(47,26)
  integer :: g(40,40,40), k, it
  integer :: s(9)
  real(8) :: u(3)
  integer, parameter :: want(9) = (/ 6297830, 81656, -565, -1836, 733, 35, 87, 27379705, 702774 /)
  real(8), parameter :: wantr(3) = (/ 7129.5d0, 311.75d0, 285.25d0 /)

  ! An anti-diagonal read: the element written at (i, j) is read by every
  ! i two columns on.
  n = 6
  do j = 1, 140
    do i = 1, 180
      p(i,j) = mod(2*i + 5*j, 19)
    end do
  end do
  do i = 3, n+170
    do j = 1, 128
      p(i-1,j) = mod(p(n-j+140,j+2) * 7, 1000)
    end do
  end do
  s(1) = sum(p)
  s(2) = sum(p(:, 1:4))

  ! A diagonal store read back one row down and from a fixed row.
  call put(n, 12)
  do j = 1, 15
    do i = 1, 11
      q(i,j) = mod(i*11 + j*7 + 5, 101) - 50
    end do
  end do
  do i = 1, n+3
    do j = n-10, 11
      q(j,j+2) = mod(q(3,j+2) + 5 - 9 * q(4,j-1) + 2, 1000)
    end do
  end do
  s(3) = sum(q)
  s(4) = sum(q(4, :) * (/ (j, j = 1, 15) /))

  ! Stores to a constant column beside stores one row and one column off,
  ! under IFs that always hold.
  call put(k2, 3)
  k5 = 4
  do j = 2, 6
    do i = 0, 6
      e(i,j) = mod(i*3 + j*7 + 2, 41) - 20
    end do
  end do
  t = 2.0d0
  do i = 2, 47
    do j = 2, 25
      if (k2 < 1) then
      else
        t(i-1,j) = real(i, 8) * 0.25d0
      end if
      if (k5 < 9) then
        t(i,j-1) = real(e(5,3) - 11, 8) * 0.5d0
        t(i,25) = real(e(1,4) + i, 8) * 0.5d0
      end if
    end do
  end do
  u(1) = sum(t)
  u(2) = sum(t(:, 25))
  u(3) = sum(t(:, 24))

  ! The diagonal of a dummy array written from its columns.
  do j = 1, 10
    do i = 1, 13
      r(i,j) = mod(i*5 + j*9, 29) - 14
    end do
  end do
  call diagonal(r, 4)
  s(5) = sum(r)
  s(6) = sum(r(4,:))
  s(7) = sum(r(:,5))

  ! Two sweeps of a three-deep stencil that reads a neighbour one row on
  ! and one column back: skewed, blocked in three and run as a wavefront
  ! of tiles.
  do k = 1, 40
    do j = 1, 40
      do i = 1, 40
        g(i,j,k) = mod(i*3 + j*5 + k*7, 11)
      end do
    end do
  end do
  do it = 1, 2
    do k = 2, 39
      do j = 2, 39
        do i = 2, 39
          g(i,j,k) = mod(g(i-1,j,k) + 2*g(i+1,j-1,k) + g(i,j-1,k) + 3*g(i,j+1,k-1) + g(i,j,k-1) + g(i,j,k+1), 997)
        end do
      end do
    end do
  end do
  s(8) = sum(g)
  s(9) = sum(g(:,20,:))

  print '(9I10)', s
  print '(3F14.3)', u
  if (all(s == want) .and. all(abs(u - wantr) < 1.0d-9)) then
    print '(A)', 'OK'
  else
    print '(A)', 'wrong'
  end if
end program wavefront_tiles
