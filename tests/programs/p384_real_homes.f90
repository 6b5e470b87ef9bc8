! REAL locals used in loops (a reduction's running value, a scale, a
! REAL*4 sum) beside calls of procedures that do the same with their own
! locals, of intrinsics and of I/O: each keeps its value across the calls.
module p384m
contains
  function dot(x, y, n) result(s)
    integer, intent(in) :: n
    real(8), intent(in) :: x(n), y(n)
    real(8) :: s, t
    integer :: i
    s = 0
    t = 0.5d0
    do i = 1, n
      s = s + x(i) * y(i) * t
      t = t + 0.25d0
    end do
  end function
  subroutine both(x, n, total, small)
    integer, intent(in) :: n
    real(8), intent(in) :: x(n)
    real(8), intent(out) :: total
    real, intent(out) :: small
    real(8) :: acc, scale
    real :: part
    integer :: i, k
    acc = 0
    part = 0
    scale = 2
    do k = 1, 3
      do i = 1, n
        acc = acc + x(i) * scale
        part = part + real(x(i))
      end do
      acc = acc + dot(x, x, n) + sqrt(acc)
      scale = scale * 0.5d0
      write (*, '(i2, f16.4)') k, acc
    end do
    total = acc
    small = part
  end subroutine
end module

program p384_real_homes
  use p384m
  real(8) :: x(10), total
  real :: small
  integer :: i
  do i = 1, 10
    x(i) = i * 0.125d0
  end do
  call both(x, 10, total, small)
  print '(f16.4, f12.4)', total, small
  print '(f16.4)', dot(x, x(10:1:-1), 10)
  print '(a)', 'OK'
end program
