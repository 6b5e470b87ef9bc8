! Array operations whose result must not depend on how they are lowered:
! a run-time MATMUL whose left side is also an operand, scalar masks of
! the reductions, RESHAPE, PACK and UNPACK of derived-type values, and a
! component of an array of structures as an I/O item, structure
! constructors with pointer components, MATMUL of zero-size operands.
module p25types
  type pair
    integer :: a
    real :: b
  end type
  type sref
    integer :: i
    integer, pointer :: p
  end type
  type aref
    integer :: i
    integer, pointer :: p(:)
  end type
  type mref
    real, pointer :: p(:,:)
  end type
  type vref
    real, pointer :: q(:)
  end type
contains
  ! MATMUL of pointer components of an assumed-shape array of structures,
  ! into one of its own operands and into another element's target.
  subroutine mulcomp(v, a)
    type(mref) :: v(:)
    real :: a(:,:)
    v(1)%p = matmul(a, v(1)%p)
    print '(4f7.1)', v(1)%p
    v(2)%p = matmul(v(1)%p, a)
    print '(4f7.1)', v(2)%p
  end subroutine
  ! A function of the whole array (not elemental).
  integer function biggest(a)
    integer, intent(in) :: a(:)
    biggest = maxval(a)
  end function
  integer function smallest(a)
    integer, intent(in) :: a(:)
    smallest = minval(a)
  end function
  ! A function with a side effect: it counts its calls.
  integer function counted(n)
    integer :: n
    n = n + 1
    counted = 2
  end function
end module

program p25
  use p25types
  real, target :: x2(3,3)
  real, pointer :: px(:,:)
  real :: c(3,3), v(3)
  integer :: i, j, ia(4)
  logical :: f(4)
  type(pair) :: s(4), r(2,2), z(3)
  character(len=3) :: ch(4), ch2(2,2)
  logical :: m(4)
  type(sref) :: sv, sw(2)
  type(aref) :: av, aw
  integer, target :: ta, tb, tv(6)
  integer, pointer :: sp, vp(:)
  real :: e(3,2), b0(3,0), c0(0,2), d5(3,5), e5(5,2)
  integer :: n9, n8, n6
  type(mref) :: mv(2), mw(2)
  real, target :: m1(2,2), m2(2,2)
  real :: a2(2,2)
  real :: qnan, q3(3)
  type(vref) :: vs
  real, target :: vt(3)

  ! MATMUL into one of its own operands: each column of the result
  ! reads every column of the old value.
  do i = 1, 3
    do j = 1, 3
      x2(i,j) = i + 2*j
      c(i,j) = i - j + 1
    end do
  end do
  x2 = matmul(x2, c)
  print '(3f8.1)', x2
  x2 = matmul(c, x2)
  print '(3f8.1)', x2
  v = (/ 1., 2., 3. /)
  v = matmul(c, v)
  print '(3f8.1)', v
  v = matmul(v, c)
  print '(3f8.1)', v
  ! ... and through a pointer to it.
  px => x2
  x2 = matmul(px, c)
  print '(3f8.1)', x2
  px = matmul(c, x2)
  print '(3f8.1)', x2

  ! Scalar masks.
  ia = (/ 1, 2, 3, 4 /)
  f = .false.
  print *, sum(ia, mask=.true.), product(ia, mask=.true.), count(ia > 1)
  print *, sum(ia, mask=.false.), product(ia, mask=.false.)
  print *, minval(ia, dim=1, mask=.true.), maxval(ia, dim=1, mask=.true.)
  print *, maxval(ia, dim=1, mask=.false.), maxval(ia, dim=1, mask=f)
  print *, minval(ia, mask=.false.) == huge(1), maxval(ia, mask=f) == -huge(1) - 1

  ! MAXLOC and MINLOC take the first element selected whatever its value;
  ! with no element selected the location is 0.
  ia(1:3) = -huge(1) - 1
  ia(4) = -huge(1)
  print *, maxloc(ia(1:3)), maxloc(ia)
  ia = huge(1)
  print *, minloc(ia), maxloc(ia, mask=ia < 0), minloc(ia, mask=f)

  ! RESHAPE, PACK and UNPACK of derived-type and CHARACTER values.
  s%a = (/ 1, 2, 3, 4 /)
  s%b = (/ 1.5, 2.5, 3.5, 4.5 /)
  r = reshape(s, (/ 2, 2 /))
  print *, r%a
  print '(4f5.1)', r%b
  r = reshape(s(4:1:-1), (/ 2, 2 /), order=(/ 2, 1 /))
  print *, r%a
  m = (/ .true., .false., .true., .true. /)
  z = pack(s, m)
  print *, z%a
  print '(3f5.1)', z%b
  s = unpack(z(3:1:-1), m, s(2))
  print *, s%a
  print *, s(1:3)%a, s(4:1:-2)%a
  ch = (/ 'ab ', 'cde', 'f  ', 'ghi' /)
  ch2 = reshape(ch, (/ 2, 2 /))
  print *, ch2(2,:), ch2(:,1)

  ! SPREAD of a scalar, of CHARACTER values (a length known only at run
  ! time too) and of derived-type values.
  ia = spread(7, 1, 4)
  print *, ia
  ch2 = spread(ch(2:3), 2, 2)
  print *, ch2
  ch(1:2) = spread(trim(ch(1)), 1, 2) // 'z'
  print *, ch
  r = spread(s(2:3), 1, 2)
  print *, r%a

  ! Structure constructors with pointer components: the component points
  ! at the target (a scalar, a pointer's target, an array, a section).
  ta = 5
  tb = 7
  sp => tb
  sv = sref(1, ta)
  print *, sv%i, sv%p
  sv = sref(2, sp)
  print *, sv%i, sv%p
  sw = (/ sref(3, ta), sref(4, tb) /)
  print *, sw(1)%i, sw(1)%p, sw(2)%i, sw(2)%p
  sv%p = 9
  print *, tb
  tv = (/ 1, 2, 3, 4, 5, 6 /)
  av = aref(1, tv)
  print *, av%i, av%p
  vp => tv(2:5)
  aw = aref(2, vp)
  print *, aw%i, aw%p
  aw = aref(3, tv(6:1:-2))
  print *, aw%i, aw%p, size(aw%p)
  aw = aref(4, av%p(2:3))
  aw%p = 0
  print *, aw%i, tv

  ! MATMUL of zero-size operands: every element is 0.
  n9 = 9
  n8 = 8
  n6 = 6
  d5 = 1.0
  e5 = 2.0
  e = 7.0
  e = matmul(b0, c0)
  print '(6f5.1)', e
  e = 7.0
  e = matmul(d5(:, 9:8), e5(8:6, :))
  print '(6f5.1)', e
  e = 7.0
  e = matmul(b0(:, n9:n8), c0(n8:n6, :))
  print '(6f5.1)', e
  e = 7.0
  e = matmul(d5(:, n9:n8), e5(n8:n6, :))
  print '(6f5.1)', e

  ! Pointer components of array elements: allocated, assigned and given
  ! to MATMUL.
  a2 = reshape((/ 1., 2., 3., 4. /), (/ 2, 2 /))
  m1 = reshape((/ 1., 0., -1., 2. /), (/ 2, 2 /))
  mv(1)%p => m1
  mv(2)%p => m2
  call mulcomp(mv, a2)
  print '(4f7.1)', m1, m2
  allocate(mw(1)%p(2,2), mw(2)%p(2,2))
  mw(1)%p = a2
  call mulcomp(mw, a2)

  ! A function referenced in a WHERE is called once with the whole array,
  ! before any element is assigned; only the elemental operations are
  ! masked.
  ia = (/ 1, 2, 3, 4 /)
  m = (/ .true., .false., .true., .true. /)
  where (m) ia = biggest(ia)
  print *, ia
  ia = (/ 1, 2, 3, 4 /)
  where (m)
    ia = biggest(ia) + ia
  elsewhere
    ia = smallest(ia) * 10
  end where
  print *, ia
  n9 = 0
  where (ia > counted(n9) * 5) ia = 0
  print *, ia, n9

  ! A function with a scalar result inside an array expression is called
  ! once for the statement.
  n9 = 0
  ia = counted(n9) * (/ 1, 2, 3, 4 /)
  print *, ia, n9
  n9 = 0
  n8 = sum(tv(counted(n9):4))
  print *, n8, n9
  n9 = 0
  n8 = maxval(tv(1:counted(n9)) + counted(n9))
  print *, n8, n9

  ! An array pointer component of a structure as an intrinsic's argument.
  vt = (/ 1.0, -1.0, 4.0 /)
  vs%q => vt
  print '(3f6.1)', sum(vs%q), maxval(vs%q), dot_product(vs%q, vt)
  print *, size(vs%q), maxloc(vs%q), associated(vs%q, vt)
  q3 = cshift(vs%q, 1)
  print '(3f6.1)', q3
  q3(1:2) = matmul(vs%q, reshape((/ 1., 0., 0., 1., 1., 1. /), (/ 3, 2 /)))
  print '(3f6.1)', q3

  ! A NaN is unordered: no comparison with it holds, in a condition that
  ! branches too; MINLOC and MAXLOC skip NaNs unless all are NaN.
  qnan = 0.0
  qnan = qnan / qnan
  n9 = 1
  if (.not. (qnan < 1.0)) print *, 'not lt'
  if (n9 == 0 .or. qnan < 1.0) print *, 'or: wrong'
  if (qnan > 1.0 .and. n9 == 1) print *, 'and: wrong'
  if (qnan >= 1.0 .or. qnan <= 1.0) print *, 'ge le: wrong'
  q3 = qnan
  print *, minloc(q3), maxloc(q3)
  q3(3) = 2.0
  q3(2) = 1.0
  print *, minloc(q3), maxloc(q3)
  print '(a)', 'OK'
end program
