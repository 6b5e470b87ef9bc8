! Valid forms that the compile fuzzer once broke: a module whose data is
! all of zero size (a zero-size array, a variable of a type whose only
! component has no elements), and array-valued functions whose result
! extents are SIZE of an assumed-shape dummy, called with a whole
! assumed-shape array (also from a recursive procedure); a scalar TRANSFER
! result assigned to a whole array; a dummy passed on as an actual
! argument before a later reference makes it a dummy function.
module zero_data
  type empty
    integer :: a(0)
  end type empty
  integer :: z(0)
  type(empty) :: e
end module zero_data

module shapes
contains
  function swap(q) result(s)
    integer, intent(in) :: q(:)
    integer :: s(size(q))
    s = q(size(q):1:-1)
  end function swap
  function twice(q) result(s)
    real, intent(in) :: q(:,:)
    real :: s(size(q, 1), size(q, 2))
    s = 2 * q
  end function twice
  recursive subroutine turn(p, depth)
    integer, intent(in) :: p(:), depth
    if (depth == 0) return
    write (*, '(a,4i3)') 'turn', swap(p)
    call turn(swap(p), depth - 1)
  end subroutine turn
  subroutine show(p)
    real, intent(in) :: p(:,:)
    write (*, '(a,6f5.1)') 'twice', twice(p)
    write (*, '(a,f6.1)') 'sum', sum(twice(p))
  end subroutine show
end module shapes

program fuzz_valid
  use zero_data
  use shapes
  integer :: k(4) = (/ 1, 2, 3, 4 /), bad = 0, bits(3)
  real :: x
  real, external :: sq
  real :: r(2,3)
  z = 7
  write (*, '(a,2i3)') 'zero', size(z), size(e%a)
  if (size(z) /= 0 .or. size(e%a) /= 0) bad = bad + 1
  call turn(k, 3)
  if (any(swap(k) /= (/ 4, 3, 2, 1 /))) bad = bad + 1
  r = reshape((/ 1., 2., 3., 4., 5., 6. /), (/ 2, 3 /))
  call show(r)
  if (sum(twice(r)) /= 42.0) bad = bad + 1
  bits = transfer((/ 1.0, 2.0 /), 865)
  if (any(bits /= transfer(1.0, 1))) bad = bad + 1
  bits = transfer(-2, 1)
  write (*, '(a,3i3)') 'transfer', bits
  call pass_on(sq, x)
  write (*, '(a,f6.1)') 'pass_on', x
  if (x /= 13.0) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program fuzz_valid

real function sq(y)
  real :: y
  sq = y * y
end function sq

subroutine pass_on(v, x)
  real :: x
  call take(v, x)
  x = x + v(2.0)
end subroutine pass_on

subroutine take(w, x)
  real, external :: w
  real :: x
  x = w(3.0)
end subroutine take
