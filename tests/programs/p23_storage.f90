! Storage of dummies, descriptors and pointers: adjustable arrays inside
! RECURSIVE procedures and through ENTRY points.
module p23_m
  implicit none
contains
  ! The bounds of an adjustable dummy in a recursive procedure.
  recursive subroutine rfill(a, lda, n)
    integer lda, n
    double precision a(lda, *)
    a(1, n) = 5.0d0 + n
    if (n > 1) call rfill(a, lda, n - 1)
  end subroutine
end module

recursive subroutine radj(a, lda)
  integer lda
  double precision a(lda, *)
  a(1, 2) = 5.0d0
end subroutine

! Entry points with adjustable dummies: each computes the bounds again.
subroutine e1(b, n)
  integer n, m
  integer b(n, n)
  b(n, 1) = 1
  return
  entry e2(b, n)
  b(n, n) = 9
  return
  entry e3(m, b, n)
  b(m, n) = 4
end subroutine

recursive subroutine re1(a, m, n)
  integer m, n
  real a(m, n)
  a(m, n) = 5.0
  if (n > 1) call re1(a, m, n - 1)
  return
  entry re2(a, m, n)
  a(m, n) = a(m, n) + 2.0
  if (n < 3) call re2(a, m, n + 1)
end subroutine

program p23
  use p23_m
  implicit none
  double precision x(2, 2), z(3, 3)
  integer ix(9), iy(4)
  real y(2, 3)
  x = 1.0d0
  call radj(x, 2)
  print '(a, 4f5.1)', 'recursive adjustable', x
  z = 0.0d0
  call rfill(z, 3, 3)
  print '(a, 9f5.1)', 'recursive module', z
  iy = 0
  call e2(iy, 2)
  print '(a, 4i2)', 'entry 2-d', iy
  ix = 0
  call e1(ix, 3)
  call e2(ix, 2)
  call e3(2, ix, 3)
  print '(a, 9i2)', 'entries', ix
  y = 1.0
  call re1(y, 2, 3)
  call re2(y, 2, 1)
  print '(a, 6f5.1)', 'recursive entries', y
  print '(a)', 'OK'
end program
