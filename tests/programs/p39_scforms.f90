! Forms the array lowering once refused or miscompiled: constructors whose
! CHARACTER values have a length known only at run time (also through an
! implied-DO variable), a derived-type TRANSFER result inside an
! expression, MERGE of run-time-length CHARACTER arrays used in place, and
! parenthesized CHARACTER actual arguments of assumed length.
module p39m
  type pair
    integer :: i
    real :: r
  end type
contains
  integer function first(y)
    type(pair) :: y
    first = y%i
  end function
  subroutine show(d)
    character(len=*) :: d
    print '(3a,i3)', '[', d, ']', len(d)
  end subroutine
  subroutine listc(c)
    character(len=*) :: c(:)
    print '(10a)', c
    print *, len(c), size(c)
  end subroutine
end module

program p39_scforms
  use p39m
  implicit none
  character(len=6) :: e(3) = (/ 'abcdef', 'ghijkl', 'mnopqr' /)
  character(len=4) :: a(2) = (/ 'abcd', 'efgh' /)
  character(len=6) :: f = 'fixed6'
  integer :: k(2), i
  type(pair) :: x
  k = (/ 3, 0 /)
  print *, first(transfer(k, x))
  x = transfer(k, x)
  print *, x%i
  i = 2
  call show((a(i)))
  call show((a(1)(2:3)))
  call show((f))
  call show(((f(1:i))))
  call runlen(3, 'hello')
  print '(a)', 'OK'
contains
  subroutine runlen(n, c)
    integer :: n, j
    character(len=*) :: c
    character(len=n) :: y(3), z(3)
    character(len=8) :: d(2)
    logical :: m(3)
    d = (/ (e(j)(j:j+n-1), j = 1, 2) /)
    print '(2a)', d
    d = (/ ((e(j)(i:i+n-2), i = j, j), j = 2, 3) /)
    print '(2a)', d
    call listc((/ (e(j)(1:n), j = 1, 3) /))
    y = (/ 'ab', 'cd', 'ef' /)
    z = (/ 'qq', 'rr', 'ss' /)
    m = (/ .true., .false., .true. /)
    print '(3a)', merge(y, z, m)
    print '(3a)', merge(y, z, .not. m) // '|'
    print *, len(merge(y, z, m)), size(merge(y, z, m))
    call listc(merge(y, z, m))
    print '(2a)', merge(y(2:3), z(1:2), m(1:2))
    do j = 1, 1000
      d(1) = merge(y(1), z(1), m(1)) // 'x'
    end do
    print '(a)', d(1)
    call show((c))
    call show((c(2:3)))
    call show((c // '!'))
    call show((c(i:)))
  end subroutine
end program
