! A pointer reaches a COMMON block that is a SEQUENCE structure here and
! INTEGERs in the procedure that doubles its first REAL*8 (adding 2**20
! to the high word).  The caller names no COMMON block; when the
! doubling procedure is inlined, the store through the pointer before it
! and the read through the pointer after it must see its store.
module p471m
  type pair
    sequence
    real(8) :: x(2)
    integer :: k(4)
  end type
  type(pair), pointer :: pp
end module

subroutine point_seq
  use p471m
  type(pair), target :: t
  common /seq471/ t
  pp => t
end subroutine

subroutine double_first
  integer tw(8)
  common /seq471/ tw
  tw(2) = tw(2) + 1048576
end subroutine

real(8) function once(v)
  use p471m
  real(8) v
  pp%x(1) = v
  call double_first
  once = pp%x(1)
end function

real(8) function in_loop(n)
  use p471m
  integer n
  in_loop = 0
  do i = 1, n
    pp%x(1) = i
    pp%k(i) = i
    call double_first
    in_loop = in_loop + pp%x(1) + pp%k(i)
  end do
end function

program p471
  real(8) once, in_loop, t
  integer :: nbad = 0
  call point_seq
  t = once(4d0)
  print *, 'once', t
  if (t /= 8d0) nbad = nbad + 1
  t = in_loop(4)
  print *, 'loop', t
  if (t /= 30d0) nbad = nbad + 1
  if (nbad /= 0) stop 1
  print '(a)', 'OK'
end program
