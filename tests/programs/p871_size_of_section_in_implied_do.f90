! SIZE of an array section as the bound of an implied DO in an array
! constructor: the section's extents (not the whole variable's), with and
! without DIM, with bounds left out (taken from the descriptor of an
! allocatable or assumed-shape array), and reading an enclosing implied
! DO's variable.
module p871_m
contains
  subroutine s(b, m)
    integer :: b(:,:), m, i, j
    print *, size((/ ((j, j = 1, size(b(i,2:))), i = 1, m) /)), size((/ (j, j = 1, size(b(2:,:), 2)) /))
  end subroutine
end module

program p871
  use p871_m
  implicit none
  integer :: x(3,4), i, j
  integer, allocatable :: a(:)
  x = reshape((/ (i, i = 1, 12) /), (/ 3, 4 /))
  print *, matmul(x, (/ (i, i = 1, size(x(1,:))) /))
  print *, size((/ (i, i = 1, size(x(1,:))) /)), size((/ (i, i = 1, size(x(1,:), 1)) /)), &
           size((/ (i, i = 1, size(x(2:3,2:))) /))
  print *, size((/ ((j, j = 1, size(x(i,:))), i = 1, 3) /)), size((/ ((j, j = 1, size(x(i:,:))), i = 1, 3) /))
  allocate(a(7))
  print *, size((/ (i, i = 1, size(a(2:))) /)), size((/ (i, i = 1, size(a)) /)), sum((/ (i, i = 1, size(a(2:5))) /))
  call s(x, 2)
  print '(a)', 'OK'
end program
