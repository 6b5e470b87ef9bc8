! DO nests bounded by LBOUND and UBOUND of a pointer component a(k)%m:
! the elements that the loops store and the component that the bounds
! read are one variable with tables of other shapes.
program p342
  type t
    real, pointer :: m(:,:)
  end type
  type(t) a(2)
  integer i, j, k
  real s
  allocate (a(1)%m(0:2, 3:5), a(2)%m(2, 2))
  do k = 1, 2
    do j = lbound(a(k)%m, 2), ubound(a(k)%m, 2)
      do i = lbound(a(k)%m, 1), ubound(a(k)%m, 1)
        a(k)%m(i, j) = i + 10 * j + 100 * k
      end do
    end do
  end do
  s = 0
  do k = 1, 2
    do j = lbound(a(k)%m, 2), ubound(a(k)%m, 2)
      do i = lbound(a(k)%m, 1), ubound(a(k)%m, 1)
        s = s + a(k)%m(i, j)
      end do
    end do
  end do
  print '(f8.1)', s
  print '(3f7.1)', a(1)%m(:, 4)
  print '(a)', 'OK'
end program
