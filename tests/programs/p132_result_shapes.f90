! Array-valued functions whose result is sized from an actual argument
! that brings its shape at run time: SIZE of an allocatable, a pointer, a
! pointer component of a structure, of an element of an array of
! structures and of a structure reached through a pointer; SIZE of
! TRANSFER of an assumed-shape dummy; a result extent that is a scalar
! TRANSFER of a dummy (the call computes it before the call).
module p132_m
  type holder
    real, pointer :: p(:)
  end type
contains
  function f(x)
    real x(:)
    real f(size(x))
    f = 2 * x
  end function
  function h(x)
    real x(:, :)
    real h(size(x, 2), size(x))
    integer i
    do i = 1, size(h, 1)
      h(i, :) = i + sum(x)
    end do
  end function
  function c(x)
    character(len=*) x(:)
    character(len=len(x)) c(size(x))
    c = x(size(x):1:-1)
  end function
  function by(v, proto)
    real v(:)
    integer proto
    integer by(size(transfer(v, (/proto/))))
    by = transfer(v, (/proto/))
  end function
  function s2i(v) result(k)
    character(len=*), intent(in) :: v
    integer :: k(transfer(v, 1))
    k = 7
  end function
  function r2i(x) result(k)
    real x
    integer(2) :: k(transfer(x, 1_2) + 1)
    k = 3
  end function
end module

program p132_result_shapes
  use p132_m
  real, allocatable, target :: a(:)
  real, allocatable :: b(:, :)
  real, pointer :: q(:)
  real, target :: t(7)
  character(len=3), allocatable :: s(:)
  type(holder) hh
  type(holder), target :: arr(3)
  type(holder), pointer :: sp
  character(4) :: vv
  real y
  integer(2) hw(2)
  integer i, bad
  allocate (a(-1:2), b(2, 3), s(3))
  a = (/ (real(i), i = 1, 4) /)
  b = 1.0
  t = (/ (real(i), i = 1, 7) /)
  q => t(1:7:3)
  hh%p => t(2:3)
  arr(2)%p => t(2:4)
  sp => arr(2)
  s = (/ 'abc', 'def', 'ghi' /)
  print *, f(a)
  print *, f(q), size(f(q))
  print *, f(hh%p)
  print *, f(arr(2)%p), f(sp%p)
  print *, shape(h(b)), h(b)
  print *, c(s), ' ', len(c(s))
  print *, maxval(f(a(-1:0)) - f(a(1:2)))
  q => a
  print *, f(q) + f(a)
  print *, by(a, 0) - transfer(a, (/0/))
  print *, size(by(t(2:6), 0))
  hw = (/ 2_2, 0_2 /)
  y = transfer(hw, y)
  vv = char(3) // char(0) // char(0) // char(0)
  print *, size(s2i(vv)), s2i(vv)
  print *, s2i(char(2) // char(0) // char(0) // char(0))
  print *, size(r2i(y)), r2i(y)
  bad = 0
  if (sum(f(a)) /= 20.0 .or. size(f(q)) /= 4 .or. any(f(hh%p) /= (/ 4.0, 6.0 /))) bad = bad + 1
  if (sum(f(sp%p)) /= 18.0 .or. any(shape(h(b)) /= (/ 3, 6 /)) .or. any(c(s(2:3)) /= (/ 'ghi', 'def' /))) bad = bad + 1
  if (size(by(t(2:6), 0)) /= 5 .or. size(s2i(vv)) /= 3 .or. size(r2i(y)) /= 3) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program
