! Loops over arrays of structures whose components are pointers, and a
! structure constructor with an array component assigned to every
! element: the elements must keep what they point at and hold.
program p246_screp_pointers
  implicit none
  type sref
    integer :: i
    integer, pointer :: p
  end type
  type aref
    integer, pointer :: p(:)
  end type
  type u
    integer :: a(2)
  end type
  type cell
    integer, pointer :: mem(:)
  end type
  type(cell) :: c(3)
  type(sref) :: sw(4)
  type(aref) :: aw(3)
  type(u) :: us(3)
  integer, target :: tv(6), tw(4)
  integer :: i, j, n, s, fails
  fails = 0
  tv = (/ (10 * i, i = 1, 6) /)
  do i = 1, 4
    sw(i)%i = i
    sw(i)%p => tv(i + 1)
  end do
  s = 0
  do i = 1, 4
    s = s + sw(i)%p * sw(i)%i
    sw(i)%p = sw(i)%p + 1
  end do
  print *, s, tv
  if (s /= 400 .or. tv(2) /= 21 .or. tv(6) /= 60) fails = fails + 1
  do j = 1, 3
    aw(j)%p => tw(j:j + 1)
  end do
  tw = (/ 1, 2, 3, 4 /)
  do j = 1, 3
    aw(j)%p(1) = aw(j)%p(1) + aw(j)%p(2)
  end do
  print *, tw
  if (any(tw /= (/ 3, 5, 7, 4 /))) fails = fails + 1
  do j = 1, 3
    allocate(c(j)%mem(j + 1))
    c(j)%mem = j
  end do
  call bump(c, 3)
  print *, c(1)%mem, c(2)%mem, c(3)%mem
  if (any(c(3)%mem /= 9) .or. any(c(1)%mem /= 3)) fails = fails + 1
  n = 2
  us = u((/ 1, n /))
  print *, us(3)%a, us(1)%a
  if (any(us(3)%a /= (/ 1, 2 /))) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains
  subroutine bump(a, n)
    integer :: n, k
    type(cell) :: a(n)
    do k = 1, n
      a(k)%mem = a(k)%mem * 2 + k
    end do
  end subroutine
end program
