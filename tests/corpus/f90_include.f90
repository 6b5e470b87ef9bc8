! INCLUDE lines: declarations and statements from another file.
! units: with_include
program with_include
  implicit none
  include 'f90_include_decls.inc'
  total = 0
  do i = 1, limit
    include "f90_include_body.inc"
  end do
  print *, total
end program with_include
