! Internal procedures of a module procedure and of a main program: labels
! and a FORMAT in the inlined body, a CHARACTER dummy bound to a host
! variable, a local array of constant size, an automatic array (its call
! stays a call), a function referenced twice in one statement, and an
! internal procedure that calls a sibling.
module m289
  implicit none
contains
  subroutine run(n, s, tag)
    integer, intent(in) :: n
    integer, intent(out) :: s
    character(len=6), intent(out) :: tag
    integer :: i
    s = 0
    tag = 'abcdef'
    do i = 1, n
      call step(i)
      s = s + sq(i) + sq(i + 1)
    end do
    call upcase(tag)
    call scratch(n)
    print *, 'run', s, tag
  contains
    subroutine step(k)
      integer k
      if (k > 2) goto 10
      write (*, 100) k, s
100   format ('step ', i3, i6)
      return
10    s = s + 1
    end subroutine
    integer function sq(k)
      integer k
      sq = k * k
    end function
    subroutine upcase(c)
      character(len=*) c
      c(1:1) = 'X'
      c(6:6) = 'Z'
    end subroutine
    subroutine scratch(k)
      integer k
      real w(k)
      w = 1.5
      s = s + int(sum(w))
    end subroutine
  end subroutine
end module

program p289
  use m289
  integer :: tot, j, s
  real :: grid(4)
  character(len=6) :: tag
  tot = 0
  grid = 0
  do j = 1, 4
    call outer(j)
  end do
  print *, 'tot', tot, grid
  call run(4, s, tag)
  if (tot == 10 .and. all(grid == (/2., 4., 6., 8./)) .and. s == 92 .and. tag == 'XbcdeZ') print '(a)', 'OK'
contains
  subroutine outer(k)
    integer k
    real loc(3)
    loc = k
    call inner(k, loc(2))
  end subroutine
  subroutine inner(k, x)
    integer k
    real x
    tot = tot + k
    grid(k) = x * 2
  end subroutine
end program
