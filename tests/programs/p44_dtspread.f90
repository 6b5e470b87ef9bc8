! Derived-type values given by structure constructors as the source of
! SPREAD (assigned, printed, passed), and inside constructors, PAD,
! VECTOR and CSHIFT.
program p44_dtspread
  type t
    integer :: i
    character(len=2) :: c
  end type
  type(t) :: x(3), y
  integer :: a(4), k
  a = (/ 1, 2, 3, 4 /)
  y = t(5, 'yy')
  x = spread(t(1, 'ab'), 1, 3)
  print *, x
  print *, spread(y, 1, 2)
  call s(spread(t(2, 'cd'), 1, 2))

  x = (/ t(1, 'ab'), t(2, 'cd'), t(3, 'ef') /)
  print *, (/ t(4, 'gh'), x(1) /)
  call s((/ t(5, 'ij'), t(6, 'kl') /))
  call s((/ (t(k, 'mn'), k = 1, 2) /))
  print *, reshape(x(1:2), (/ 3 /), pad = (/ t(9, 'zz') /))
  print *, pack(x, (/ .true., .false., .true. /), (/ t(0, 'p'), t(0, 'q'), t(0, 'r') /))
  print *, cshift((/ t(7, 'st'), t(8, 'uv') /), 1)
  print '(a)', 'OK'
contains
  subroutine s(z)
    type(t) :: z(:)
    print *, z
  end subroutine
end program
