! Host loops calling internal procedures: one that changes a COMMON
! member, one that only reads one, one that changes a host variable, one
! that reaches an external procedure changing the COMMON block, a chain of
! internal calls, a host array element and a host loop bound.  Under
! -qipa the calls take the internal procedures' summaries.
program p268
  implicit none
  integer :: n, k, s, h, arr(10)
  integer :: c1, c2
  common /blk/ c1, c2
  real :: x
  logical :: good
  c1 = 0; c2 = 7; s = 0; h = 0; arr = 0; x = 1.0
  do k = 1, 5
    call bump
    s = s + c1 + c2
  end do
  print *, 'bump', c1, c2, s
  good = c1 == 5 .and. c2 == 7 .and. s == 50
  n = 0
  do k = 1, 4
    call hostinc
    n = n + h
  end do
  print *, 'host', h, n
  good = good .and. h == 8 .and. n == 20
  do k = 1, 3
    s = s + rd()
    c2 = c2 + 1
  end do
  print *, 'read', s, c2
  good = good .and. s == 74 .and. c2 == 10
  do k = 1, 3
    call viaext
    s = s + c1
  end do
  print *, 'ext', s, c1
  good = good .and. s == 689 .and. c1 == 305
  do k = 1, 3
    call chain
    s = s + h + c1
  end do
  print *, 'chain', s, h, c1
  good = good .and. s == 1646 .and. h == 14 .and. c1 == 308
  do k = 1, 3
    call setarr(k)
    s = s + arr(k)
  end do
  print *, 'elem', s, arr(1:4)
  good = good .and. s == 1706 .and. sum(arr) == 60
  call scalex
  print *, 'real', x
  good = good .and. x == 3.0
  n = 3
  do k = 1, n
    if (k == 2) call grow
  end do
  print *, 'bound', n, k
  if (good .and. n == 10 .and. k == 4) print '(a)', 'OK'
contains
  subroutine bump
    c1 = c1 + 1
  end subroutine
  subroutine hostinc
    h = h + 2
  end subroutine
  integer function rd()
    rd = c2
  end function
  subroutine viaext
    call ext
  end subroutine
  subroutine chain
    call hostinc
    call bump
  end subroutine
  subroutine setarr(i)
    integer :: i
    arr(i) = i * 10
  end subroutine
  subroutine scalex
    x = x * 3.0
  end subroutine
  subroutine grow
    n = 10
  end subroutine
end program
subroutine ext
  integer :: c1, c2
  common /blk/ c1, c2
  c1 = c1 + 100
end subroutine
