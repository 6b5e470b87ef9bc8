! Array operations whose result must not depend on how they are lowered:
! a run-time MATMUL whose left side is also an operand, scalar masks of
! the reductions, RESHAPE, PACK and UNPACK of derived-type values, and a
! component of an array of structures as an I/O item.
module p25types
  type pair
    integer :: a
    real :: b
  end type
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
  print '(a)', 'OK'
end program
