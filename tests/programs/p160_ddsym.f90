! Array assignments whose section bounds are multiples of two arguments N
! and M (the dependence test's exact stage decides them), each against
! the loop that copies the right side out before storing.  Pairs of
! opposite parity never meet and need no temporary; the others must read
! the whole right side first whatever N and M are.
program ddsym
  implicit none
  integer :: fails, k
  integer, parameter :: ns(6) = (/ 1, 3, 2, 5, 4, 6 /), ms(6) = (/ 1, 2, 3, 5, 1, 6 /)
  fails = 0
  do k = 1, 6
    call cases(ns(k), ms(k))
  end do
  write (*, '(a,i3)') 'failures', fails
  if (fails == 0) write (*, '(a)') 'OK'
contains
  subroutine fill(a)
    integer :: a(:), i
    a = (/ (i * i, i = 1, size(a)) /)
  end subroutine
  ! a(l + s*j) = a(r + t*j) + 1, j = 0 .. c-1, the right side read first.
  subroutine ref(a, l, s, r, t, c)
    integer :: a(:), l, s, r, t, c, j, w(c)
    do j = 0, c - 1
      w(j + 1) = a(r + t * j)
    end do
    do j = 0, c - 1
      a(l + s * j) = w(j + 1) + 1
    end do
  end subroutine
  subroutine check(what, n, m, got, want)
    character(*) :: what
    integer :: n, m, got(:), want(:)
    write (*, '(a12,2i3,i10)') what, n, m, sum(got * (/ (k, k = 1, size(got)) /))
    if (any(got /= want)) then
      fails = fails + 1
      write (*, '(a,a)') 'wrong: ', what
    end if
  end subroutine
  subroutine cases(n, m)
    integer :: n, m, a(60), b(60)
    call fill(a); b = a
    a(2*n+2:2*n+20:2) = a(2*m+1:2*m+19:2) + 1
    call ref(b, 2*n+2, 2, 2*m+1, 2, 10)
    call check('parity', n, m, a, b)
    call fill(a); b = a
    a(2*n+2:2*n+11) = a(2*m+1:2*m+10) + 1
    call ref(b, 2*n+2, 1, 2*m+1, 1, 10)
    call check('odd apart', n, m, a, b)
    call fill(a); b = a
    a(n+1:n+10) = a(m+1:m+10) + 1
    call ref(b, n+1, 1, m+1, 1, 10)
    call check('two vars', n, m, a, b)
    call fill(a); b = a
    a(n+1:n+10) = a(n:n+9) + 1
    call ref(b, n+1, 1, n, 1, 10)
    call check('shift', n, m, a, b)
    call fill(a); b = a
    a(3*n:3*n+9) = a(3*m+1:3*m+10) + 1
    call ref(b, 3*n, 1, 3*m+1, 1, 10)
    call check('threes', n, m, a, b)
    call fill(a); b = a
    a(2*n+1:2*n+19:2) = a(2*m+19:2*m+1:-2) + 1
    call ref(b, 2*n+1, 2, 2*m+19, -2, 10)
    call check('reversed', n, m, a, b)
    call fill(a); b = a
    a(-n+40:-n+49) = a(n+m:n+m+9) + 1
    call ref(b, -n+40, 1, n+m, 1, 10)
    call check('negated', n, m, a, b)
    call fill(a); b = a
    a(2*(n+1):2*(n+5):2) = a(m*2+3:m*2+11:2) + 1
    call ref(b, 2*n+2, 2, 2*m+3, 2, 5)
    call check('factored', n, m, a, b)
  end subroutine
end program
