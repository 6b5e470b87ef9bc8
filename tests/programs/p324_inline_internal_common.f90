! Internal procedures that declare their host's COMMON block, inlined
! into the host and into a sibling that declares the block too: the
! caller's tests of the block's members see what the inlined bodies did.
program p324
  implicit none
  call h1
  call h2
  print '(a)', 'OK'
end program
subroutine h1
  implicit none
  integer :: c
  common /cnt/ c
  c = 0
  call inc
  if (c == 1) print *, 'h1 sees 1'
  print *, c
contains
  subroutine inc
    integer :: c
    common /cnt/ c
    c = c + 1
  end subroutine
end subroutine
subroutine h2
  implicit none
  integer :: c, d(3)
  common /blk/ c, d
  c = 1
  d = 0
  call both
  print *, c, d
contains
  subroutine bump
    integer :: n, v(3)
    common /blk/ n, v
    n = n + 1
    v(n) = n
  end subroutine
  subroutine both
    integer :: k, e(3)
    common /blk/ k, e
    k = 1
    call bump
    if (k == 2) e(3) = 5
  end subroutine
end subroutine
