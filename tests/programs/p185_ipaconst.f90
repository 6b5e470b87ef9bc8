! Constants across procedures: formals that every call gives the same
! value (array bounds among them), one call that differs, formals passed
! on, an optional argument some call leaves out, CHARACTER dummies of
! assumed length, internal procedures, recursion over COMMON, BLOCK DATA
! values that a procedure changes, a global constant at every call, a
! REAL formal and a pointer assigned in a loop.  Each result is checked.
module ipc_mod
  integer :: mcount = 0
contains
  subroutine mbump(n)
    integer, intent(in) :: n
    mcount = mcount + n
  end subroutine
  subroutine opt(n)
    integer, optional :: n
    if (present(n)) then
      if (n /= 5) print *, 'failed 3'
    end if
  end subroutine
end module

program p185_ipaconst
  use ipc_mod
  implicit none
  integer a(10), b(6), total, depth
  character(5) :: words(3)
  integer :: bad = 0
  common /ipc/ depth, total
  call fill(a, 10)
  call fill(a, 10)
  call fill(b, 6)
  if (a(10) /= 10 .or. b(6) /= 6) call fail(1)
  call outer(4, 7)
  call outer(4, 7)
  call opt(5)
  call opt()
  words = 'BLUBB'
  call chars(words, 3)
  call host()
  call walk(3)
  if (depth /= 3 .or. total /= 106) call fail(6)
  call reader(106)
  call scale(2.5)
  call point()
  call mbump(2)
  call mbump(2)
  if (mcount /= 4) call fail(9)
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine fail(k)
    integer k
    print *, 'failed', k
    bad = 1
  end subroutine
  subroutine host()
    real x(2, 3)
    x = 1.0
    call inner(x, 2, 3)
    if (sum(x) /= 12.0) call fail(5)
  end subroutine
  subroutine inner(y, m, n)
    integer m, n
    real y(m, n)
    y = y * 2.0
  end subroutine
end program

subroutine fill(v, n)
  integer n, v(n), i
  do i = 1, n
    v(i) = i
  end do
end

subroutine outer(k, j)
  integer k, j
  call middle(k, j)
end

subroutine middle(k, j)
  integer k, j, r
  r = k * 10 + j
  if (r /= 47) print *, 'failed 2', r
end


subroutine chars(c, n)
  integer n
  character(len=*) c(n)
  if (any(c /= 'BLUBB') .or. len(c) /= 5) print *, 'failed 4'
end

recursive subroutine walk(n)
  integer n, depth, total
  common /ipc/ depth, total
  depth = depth + 1
  total = total + 2
  if (n > 1) call walk(n - 1)
end

subroutine reader(expect)
  integer expect, depth, total
  common /ipc/ depth, total
  if (total /= expect) print *, 'failed 7'
end

subroutine scale(r)
  real r
  if (r * 2.0 /= 5.0) print *, 'failed 8'
end

subroutine point()
  integer, target :: w(3)
  integer, pointer :: p
  integer i
  w = 0
  do i = 1, 3
    p => w(i)
    p = i * 10
  end do
  if (sum(w) /= 60) print *, 'failed 10'
end

block data ipcinit
  integer depth, total
  common /ipc/ depth, total
  data depth, total /0, 100/
end
