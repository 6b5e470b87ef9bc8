! MERGE of derived-type values: as a whole right side (scalar and array),
! as an output item, with structure constructors as sources, and array
! MERGE, PACK, SPREAD, RESHAPE and EOSHIFT of derived type as actual
! arguments.
program p42_dtmerge
  implicit none
  type t
    integer :: i
    character(len=2) :: c
  end type
  type(t) :: x(3), y(3), z
  logical :: m(3), l
  x%i = (/ 1, 2, 3 /)
  x%c = (/ 'ab', 'cd', 'ef' /)
  m = (/ .true., .false., .true. /)
  l = .false.
  z = merge(x(1), x(2), l)
  print *, z
  y = merge(x, x(3:1:-1), m)
  print *, y
  print *, merge(x(1), x(3), l)
  l = .true.
  print *, merge(t(5, 'qq'), x(2), l)
  z = merge(x(2), t(6, 'rr'), l)
  print *, z
  print *, merge(x(2), t(6, 'rr'), .not. l)
  call s(merge(x(1:2), (/ t(7, 'ss'), t(8, 'tt') /), (/ l, .not. l /)))
  call s(pack(x, m))
  call s(merge(x, x(3:1:-1), .not. m))
  call s(spread(x(1), 1, 2))
  call s(reshape(x, (/ 3 /)))
  call s(eoshift(x, 1, t(0, 'zz')))
  print '(a)', 'OK'
contains
  subroutine s(w)
    type(t) :: w(:)
    print *, w%i, w%c
  end subroutine
end program
