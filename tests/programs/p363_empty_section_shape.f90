! SIZE, SHAPE and UBOUND of sections whose stride runs past their end are
! 0 in that dimension, as values (products, array constructors, passed to
! assumed-shape dummies) too, where the loops' trip counts are negative.
module mm
contains
  subroutine s(x)
    real :: x(:,:)
    print *, size(x, 1), size(x, 2), size(x)
  end subroutine
  subroutine s1(x)
    real :: x(:)
    print *, size(x)
  end subroutine
end module
program t
  use mm
  real :: a(10,10)
  integer :: i, j, ia(3)
  a = 1.0
  i = 10; j = 1
  print *, shape(a(1:1, i:j:1))
  print *, shape(a(1:1, j:i:-1))
  print *, size(a(1:1, i:j:1)), size(a(1:1, i:j))
  print *, size(a(i:j, 2), 1), size(a(1:3, i:j), 2)
  print *, shape(a(i:j:2, j:i:3))
  print *, size(a(i:j, i:j)), shape(a(i:j, j:i:-2))
  print *, ubound(a(i:j, 1)), lbound(a(i:j, 1)), ubound(a(2:3, i:j), 2)
  print *, size(a(i:j, 1) + 1.0), size((/ a(i:j, 1) /))
  print *, size((/ a(i:j, i:j), 2.0 /)), size(a(i:j, 1:2) * 2.0, 2)
  print *, sum(a(1:1, i:j)), count(a(i:j, j:i:-1) > 0.0)
  call s(a(1:1, i:j))
  call s(a(1:1, i:j) + 1.0)
  call s1(a(i:j, 2) * 2.0)
  call s1((/ a(i:j, 2), 5.0 /))
  call e(ia, -3)
  print '(a)', 'OK'
contains
  subroutine e(b, m)
    integer :: m
    integer :: b(1:m)
    print *, size((/ b, 1, 2 /)), size((/ b(1:m), 7 /)), size(b)
  end subroutine
end program
