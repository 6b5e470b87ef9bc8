! DATA values under constant propagation: a variable that the unit never
! defines keeps its DATA value (a LOGICAL one decides an IF); one that is
! assigned, passed to a procedure, read by READ, changed through a pointer,
! through EQUIVALENCE or by an internal procedure is not a constant; a
! procedure's DATA variable keeps what an earlier call left in it.
module p196m
  integer :: mv = 3
end module
subroutine bump(k)
  integer :: k
  k = k + 100
end subroutine
subroutine acc(x)
  use p196m
  integer :: x, cnt = 4, dk, dm
  integer(1) :: small
  logical :: on
  data dk / 2 /, dm / 5 /, small / 127 /, on / .true. /
  x = x + dk * 10 + cnt + dm + mv
  cnt = cnt + 1
  if (on) x = x + small
  mv = mv + 1
end subroutine
program p196_data_values
  use p196m
  implicit none
  integer :: i, d1, d2, d3, d4, d5, e1, e2(2), arr(3), d6
  integer, target :: dt
  integer, pointer :: p
  character(len=4) :: buf
  equivalence (e1, e2(2))
  data d1, d2, d3, d4, d5 / 6, 5, 7, 8, 9 /
  data e1 / 11 /, dt / 13 /
  data d6, arr / 21, 1, 2, 3 /
  i = 0
  call acc(i)
  call acc(i)
  print *, 'acc', i, mv
  d2 = d2 + d1
  call bump(d3)
  buf = '  42'
  read (buf, '(i4)') d4
  e2(2) = e2(2) + 1
  p => dt
  p = p + 1
  call inner
  print *, 'main', d1, d2, d3, d4, d5, e1, dt, d6, arr
  print '(a)', 'OK'
contains
  subroutine inner
    d5 = d5 * 2
  end subroutine
end program
