! Sections that start at 1 in arrays whose lower bounds are given when they
! are allocated or associated: the section runs from 1 to the upper bound,
! whether the 1 is written or known only once constants are propagated.
subroutine setv(k, v)
  integer, intent(out) :: k
  integer, intent(in) :: v
  k = v
end subroutine setv

program p703
  implicit none
  integer, allocatable :: b(:,:)
  integer, pointer :: q(:,:)
  integer :: c(2:28), d(-2:37), m(0:13), r(8), s(8), u(12), want(12)
  integer :: k1, k2, k3, k4, k5, k6
  k1 = 4
  k2 = 1
  k3 = 8
  k4 = 2
  k6 = 3
  call setv(k5, 7)
  allocate(b(-2:k2+4, k6-5:k4+1))
  do k2 = -2, 3
    b(:, k2) = k2 + 3
  end do
  c = 2
  d = 30
  m = 1
  ! a mask of a matrix product of a section running backwards in the first
  ! dimension and from 1 to the end in the second
  r = 0
  where ((d(k5+2:k1+26:3) + mod(m(7:k6-3:-1), 17) > 22) .and. &
         mod(matmul(mod(b(k1+1:k1-6:-1, k3-7:), 30), mod(c(16:22:3), 30)), 4) /= 0)
    r = 1
  end where
  u(1) = sum(r)
  ! the product itself, and with the 1 written
  s = matmul(b(:, k3-7:), c(2:4))
  u(2) = sum(s)
  s = matmul(b(:, 1:), c(2:4))
  u(3) = s(1)
  ! their sizes and a reduction along them
  u(4) = size(b(:, 1:), 2)
  u(5) = size(b(1:, 1))
  u(6) = sum(sum(b(:, k3-7:), 2))
  u(7) = sum(b(1:, k3-7))
  ! a pointer array that starts at 0
  allocate(q(0:7, -1:2))
  q = 1
  q(1, 1) = 5
  u(8) = size(q(1:, 1:), 1) * 10 + size(q(1:, 1:), 2)
  s(1:7) = matmul(q(1:, 1:), c(2:3))
  u(9) = sum(s(1:7))
  u(10) = s(1)
  ! and one whose lower bound is 1 after all
  deallocate(q)
  allocate(q(1:4, 1:2))
  q = 3
  u(11) = sum(matmul(q(1:, :), c(2:3)))
  u(12) = size(q(1:, 1:))
  want = (/ 8, 240, 30, 3, 5, 120, 20, 72, 36, 12, 48, 8 /)
  print '(12I5)', u
  if (all(u == want)) then
    print '(A)', 'OK'
  else
    print '(12I5)', want
    print '(A)', 'FAIL'
  end if
end program p703
