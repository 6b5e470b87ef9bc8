! Structure constructors passed to internal functions whose dummy is
! INTENT(IN): the constructor's temporary is read by the callee, so its
! stores stay, however the callee reads it (components, whole-array
! intrinsics, a copy, a further call).
program p325
  implicit none
  type vec
    real :: v(4)
  end type
  type pair
    real :: v(3)
    integer :: n
  end type
  real :: a(2,4), b(3,3), r(5)
  integer :: i
  a = reshape((/1.,-2.,3.,4.,-5.,6.,7.,8./), (/2,4/))
  b = reshape((/1.,2.,3.,4.,5.,6.,7.,8.,9./), (/3,3/))
  do i = 1, 2
    r(1) = foo(vec(a(i,:)))
    r(2) = f1(vec(a(i,:)))
    r(3) = f2(vec(a(i,:)))
    r(4) = f3(vec(2*a(i,:)))
    r(5) = bar(pair(b(:,i), i))
    print '(5f9.4)', r
  end do
  print '(a)', 'OK'
contains
  real function foo(x)
    type(vec), intent(in) :: x
    foo = x%v(1) / (10 * x%v(4))
  end function
  real function f1(x)
    type(vec), intent(in) :: x
    f1 = sum(x%v, mask = x%v > 0) / 100
  end function
  real function f2(x)
    type(vec), intent(in) :: x
    type(vec) :: y
    y = x
    f2 = y%v(3) / 100
  end function
  real function f3(x)
    type(vec), intent(in) :: x
    f3 = minval(x%v(2:4)) / 100
  end function
  real function bar(x)
    type(pair), intent(in) :: x
    call sub(x, bar)
  end function
  subroutine sub(y, z)
    type(pair), intent(in) :: y
    real, intent(out) :: z
    z = sum(y%v * y%v) / (y%n * 1000.)
  end subroutine
end program
