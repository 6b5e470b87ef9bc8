! Values a callee reads before it writes them, on some paths only: a
! COMMON member, a formal, a host variable and a SAVE variable reached
! through a second call.  The stores before the calls are read by the
! callees alone, so they must stay.  And a callee that writes a COMMON
! member before reading it.
module p269m
  integer :: mv
end module
subroutine maybe(flag, y)
  logical :: flag
  integer :: y, x
  common /cx/ x
  if (flag) y = x
  x = 0
end subroutine
subroutine maybef(flag, a, y)
  logical :: flag
  integer :: a, y
  if (flag) y = a
  a = -1
end subroutine
subroutine first(y)
  integer :: y, x
  common /cx/ x
  x = 41
  y = x + 1
end subroutine
subroutine usemod(y)
  use p269m
  integer :: y
  y = mv
  mv = 0
end subroutine
subroutine outer(flag, y)
  logical :: flag
  integer :: y
  call maybe(flag, y)
end subroutine
program p269
  use p269m
  implicit none
  integer :: x, y, a, k, t
  common /cx/ x
  logical :: on, good
  on = .true.
  y = 0
  x = 7
  call maybe(on, y)
  print *, 'common', y
  good = y == 7
  a = 5
  call maybef(on, a, y)
  print *, 'formal', y
  good = good .and. y == 5
  x = 9
  call outer(on, y)
  print *, 'nested', y
  good = good .and. y == 9
  mv = 12
  call usemod(y)
  print *, 'module', y
  good = good .and. y == 12
  t = 0
  do k = 1, 3
    x = k
    call first(y)
    t = t + y + x
  end do
  print *, 'written', t
  good = good .and. t == 249
  y = 1
  call host(on, y)
  print *, 'host', y
  if (good .and. y == 71) print '(a)', 'OK'
end program
subroutine host(on, r)
  logical :: on, good
  integer :: r, h
  h = 3
  call peek(r)
  h = 4
  call peek(r)
contains
  subroutine peek(q)
    integer :: q
    if (on) q = q + h * 10
    h = 0
  end subroutine
end subroutine
