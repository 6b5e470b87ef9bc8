! Array components of elements of an assumed-shape dummy array of
! structures: P(K)%X(J), P(K)%X as a whole and in reductions, stored and
! read, with a contiguous and a strided actual.
module p92_asdtcomp_m
  type pt
    integer :: x(3)
    integer :: y
  end type
contains
  subroutine s(p)
    type(pt) :: p(:)
    integer :: k
    print *, p(1)%x(2), sum(p(1)%x), sum(p(2)%x), p(2)%x
    k = 2
    print *, sum(p(k)%x), maxval(p(k)%x), p(k)%x(3), p(k)%y
    p(k)%x = p(1)%x + p(k)%x
    p(1)%x(1) = p(k)%x(3) * 2
    print *, p(2)%x, p(1)%x
  end subroutine
end module
program p92_asdtcomp
  use p92_asdtcomp_m
  type(pt) :: a(4)
  a(1)%x = (/1,2,3/)
  a(2)%x = (/10,20,30/)
  a(3)%x = (/100,200,300/)
  a(4)%x = 7
  a%y = (/5,6,7,8/)
  call s(a)
  call s(a(1:4:2))
  print *, a(1)%x, a(3)%x
  if (all(a(1)%x == (/606,2,3/)) .and. all(a(3)%x == (/166,202,303/))) print '(a)', 'OK'
end program
