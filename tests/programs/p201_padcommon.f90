! COMMON blocks whose arrays are padding candidates: a block that another
! procedure declares with other shapes (the same storage sequence), a block
! with an EQUIVALENCE member, and a transposed copy between two arrays of
! one block; every procedure must see the block laid out as declared.
program p201_padcommon
  implicit none
  real(8) d(1024,16), e(1024,16)
  real(8) f(512,8), g(4096)
  integer i, j
  logical ok
  common /blk/ d, e
  common /eqv/ f
  equivalence (f(1,1), g(1))
  do j = 1, 16
    do i = 1, 1024
      d(i,j) = dble(i) + 1000d0 * j
    end do
  end do
  do j = 1, 16
    do i = 1, 1024
      e(i,j) = d(1025 - i, 17 - j)
    end do
  end do
  do i = 1, 4096
    g(i) = dble(i) * 0.5d0
  end do
  call reshaped
  print '(a,2f14.1)', 'f ', f(512,8), f(3,2)
  print '(a,2f14.1)', 'e ', e(1,1), e(1024,16)
  ok = f(512,8) == 2048.0d0 .and. f(3,2) == 257.5d0 .and. e(1,1) == 17024.0d0 .and. e(1024,16) == 1001.0d0
  if (ok) print '(a)', 'OK'
end program

subroutine reshaped
  implicit none
  real(8) x(16384), y(2048,8)
  common /blk/ x, y
  print '(a,3f14.1)', 'x ', x(1), x(1025), x(16384)
  print '(a,3f14.1)', 'y ', y(1,1), y(2048,1), y(2048,8)
end subroutine
