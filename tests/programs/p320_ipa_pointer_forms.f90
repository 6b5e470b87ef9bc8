! Pointer assignments and ALLOCATE statements as the whole-program alias
! analysis meets them: a pointer given a function's pointer result (which
! points into the host's array), and one ALLOCATE of pointer and
! allocatable arrays of ranks 1 to 5.  The pointer set from the function
! must be seen to reach the array it points into.
program p320
  implicit none
  integer, target :: st(10)
  integer, pointer :: q(:), r(:)
  integer, pointer :: p1(:), p2(:,:), p3(:,:,:), p4(:,:,:,:), p5(:,:,:,:,:)
  real, allocatable :: a1(:), a2(:,:), a3(:,:,:), a4(:,:,:,:), a5(:,:,:,:,:)
  integer :: n, x, y
  st = 0
  n = 4
  q => first(n)
  print *, q
  q(1) = 5
  x = st(1)
  st(2) = 7
  y = q(2)
  print *, x, y
  r => tail()
  r = r + 1
  print *, st
  allocate(p1(2), p2(2,2), p3(2,2,2), p4(2,2,2,2), p5(2,2,2,2,2), &
           a1(3), a2(3,3), a3(3,3,3), a4(3,3,3,3), a5(3,3,3,3,3))
  p1 = 1; p2 = 2; p3 = 3; p4 = 4; p5 = 5
  a1 = 1; a2 = 2; a3 = 3; a4 = 4; a5 = 5
  print *, sum(p1), sum(p2), sum(p3), sum(p4), sum(p5)
  print *, int(sum(a1)), int(sum(a2)), int(sum(a3)), int(sum(a4)), int(sum(a5))
  deallocate(p1, p2, p3, p4, p5, a1, a2, a3, a4, a5)
  print '(a)', 'OK'
contains
  function first(n)
    integer :: n, i
    integer, pointer :: first(:)
    first => st(1:n)
    first = (/ (i, i = 1, n) /)
  end function
  function tail() result(z)
    integer, pointer :: z(:)
    z => st(8:10)
  end function
end program
