! SIZE, LBOUND, UBOUND and SHAPE of sections of a pointer's target, with
! omitted, run-time and constant bounds, strides and a zero-size section.
program p92_ptrsecinq
  type hold
    real, pointer :: p(:)
  end type
  integer, pointer :: q(:), r(:,:)
  type(hold) :: h
  integer :: k
  allocate(q(5), r(2:4, 3), h%p(0:6))
  q = (/1,2,3,4,5/)
  k = 2
  print *, size(q(2:)), lbound(q(2:)), ubound(q(2:)), shape(q(2:4)), size(q(:3)), size(q(k::2))
  print *, size(r(3:, :)), shape(r(:, 2:)), ubound(r(:, 2:), 2), lbound(r(3:,1)), size(r(k+1,:)), size(r(:,:), 1)
  print *, sum(q(2:)), size(q(5:4)), size(h%p(k:)), ubound(h%p(:4)), shape(h%p(::3))
  if (size(q(2:)) == 4 .and. size(h%p(k:)) == 5 .and. all(shape(r(:, 2:)) == (/3, 2/))) print '(a)', 'OK'
end program
