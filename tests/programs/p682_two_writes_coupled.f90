! Two assignments to one array whose elements meet in either order: the
! second statement's write in one trip is written again by the first in a
! later trip of the outer loop and an earlier trip of the inner one.  The
! nest must keep its order of loops, or be rearranged only in a way that
! keeps every such pair in order.
program two_writes_coupled
  implicit none
  integer :: a(-30:60,-30:60), b(-30:60,-30:60), i, j, k
  integer :: s(6)
  integer, parameter :: want(6) = (/ -47237, 9431, -46738, 10230, -46630, 9917 /)

  call fill
  do i = 1, 8, 2
    do j = 3, 24
      a(j+1,i-2) = mod(b(11-j,i-1), 1000)
      a(j-i+8,j-2) = mod(b(i+j-1,j-2), 1000)
    end do
  end do
  s(1) = sum(a)
  s(2) = sum(a(:,3) * (/ (k, k = -30, 60) /))

  call fill
  do i = 1, 7
    do j = 3, 24
      a(j+1,i-2) = b(j,i) + 1
      a(j-i+8,j-2) = b(i,j) - 1
    end do
  end do
  s(3) = sum(a)
  s(4) = sum(a(:,1) * (/ (k, k = -30, 60) /))

  call fill
  do j = 2, 20
    do i = 1, 18
      a(i+j,j) = b(i,j) * 2
      a(i+3,i) = b(j,i) + 5
    end do
  end do
  s(5) = sum(a)
  s(6) = sum(a(:,4) * (/ (k, k = -30, 60) /))

  print '(6I12)', s
  if (all(s == want)) then
    print '(A)', 'OK'
  else
    print '(A,6I12)', 'expected', want
  end if
contains
  subroutine fill
    integer :: p, q
    do q = -30, 60
      do p = -30, 60
        a(p,q) = mod(p*7 + q*3 + 5, 23) - 11
        b(p,q) = mod(p*5 + q*11 + 2, 19) - 9
      end do
    end do
  end subroutine fill
end program two_writes_coupled
