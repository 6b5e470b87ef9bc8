! Array components of elements of assumed-shape arrays of structures, as
! results and arguments of run-time intrinsics (MATMUL, reductions and
! SPREAD along a run-time dimension) and as actual arguments; a scalar
! component of the whole array keeps the array's shape.
module m646
  implicit none
  type dt
    integer :: k
    integer :: pos(3)
    real :: g(2, 2)
  end type dt
contains
  integer function total(v)
    integer, intent(in) :: v(:)
    total = sum(v) + 100 * size(v)
  end function total

  subroutine work(self, mat, got)
    type(dt), intent(inout) :: self(:)
    integer, intent(in) :: mat(3, 3)
    integer, intent(out) :: got(12)
    integer :: x(3), d
    real :: gg(2, 2)
    d = 2
    self(2)%pos = matmul(mat, self(2)%pos)
    got(1:3) = self(2)%pos
    x = matmul(self(1)%pos, mat)
    got(4:6) = x
    got(7) = total(self(2)%pos)
    got(8) = sum(self%k)
    self(1)%g = matmul(self(2)%g, self(1)%g)
    got(9) = nint(sum(self(1)%g))
    gg = spread(self(2)%g(:, 1), dim=d, ncopies=2)
    got(10) = nint(sum(gg))
    x(1:2) = nint(sum(self(1)%g, dim=d))
    got(11) = x(1) * 100 + x(2)
    self(size(self))%pos = matmul(self(1)%pos, mat)
    got(12) = total(self(3)%pos)
  end subroutine work
end module m646

program p646
  use m646
  implicit none
  type(dt) :: s(3)
  integer :: mat(3, 3), got(12), want(12), i
  do i = 1, 3
    s(i)%k = i
    s(i)%pos = (/ 3 * i - 2, 3 * i - 1, 3 * i /)
    s(i)%g = reshape((/ 1.0, 2.0, 3.0, 4.0 /) * i, (/ 2, 2 /))
  end do
  mat = 0
  mat(1, 2) = 1
  mat(2, 3) = 1
  mat(3, 1) = 1
  call work(s, mat, got)
  print '(6I5)', got
  want = (/ 5, 6, 4, 3, 1, 2, 315, 6, 108, 12, 4464, 306 /)
  if (all(got == want) .and. all(s(2)%pos == (/ 5, 6, 4 /))) then
    print '(A)', 'OK'
  else
    print '(A)', 'FAIL'
  end if
end program p646
