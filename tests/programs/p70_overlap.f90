! Array assignments whose two sides overlap: shifted, strided, reversed
! and two-dimensional crossing sections, each against the loop that
! copies through a separate array.
program overlap
  implicit none
  integer, parameter :: n = 12
  integer :: a(n), b(n), c(n, n), d(n, n), i, j, k, m, fails
  fails = 0
  m = n
  call fill
  a(2:m) = a(1:m-1)
  b(2:n) = b(1:n-1)
  call check('shift up', a, (/ 1, (i, i = 1, n - 1) /))
  call fill
  a(1:m-1) = a(2:m) + 1
  call check('shift down', a, (/ (i + 1, i = 2, n), n /))
  call fill
  a(1:m:2) = a(2:m:2)
  call check('strided apart', a, (/ (2 * i, 2 * i, i = 1, n / 2) /))
  call fill
  a(3:m) = a(1:m-2) * 10
  call check('shift by two', a, (/ 1, 2, (10 * i, i = 1, n - 2) /))
  call fill
  a(1:m) = a(m:1:-1)
  call check('reversed', a, (/ (n + 1 - i, i = 1, n) /))
  call fill
  a(2:8:2) = a(1:10:3)
  call check('strides 2 and 3', a, (/ 1, 1, 3, 4, 5, 7, 7, 10, 9, 10, 11, 12 /))
  call fill
  a(m:2:-1) = a(m-1:1:-1)
  call check('reversed shift', a, (/ 1, (i, i = 1, n - 1) /))
  call fill
  k = 3
  a(k+1:m) = a(k:m-1)
  call check('symbolic shift', a, (/ 1, 2, 3, (i, i = 3, n - 1) /))
  ! Two dimensions: a row into a column, the transpose of a block and
  ! crossing subscripts.
  call fill2
  c(1:m, 1) = c(1, 1:m)
  call check2('row into column', 1)
  call fill2
  c(2:m, 1:m) = c(1:m-1, 1:m)
  call check2('rows shifted', 2)
  call fill2
  c(1:m-1, 2:m) = c(2:m, 1:m-1)
  call check2('crossing shift', 3)
  call fill2
  c(1:m, 2) = c(2, m:1:-1)
  call check2('reversed row into column', 4)
  write (*, '(a,i3)') 'failures', fails
  if (fails == 0) write (*, '(a)') 'OK'
contains
  subroutine fill
    a = (/ (i, i = 1, n) /)
    b = a
  end subroutine
  subroutine check(what, got, want)
    character(*) :: what
    integer :: got(:), want(:)
    write (*, '(a20,12i4)') what, got
    if (any(got /= want)) fails = fails + 1
  end subroutine
  subroutine fill2
    do j = 1, n
      do i = 1, n
        c(i, j) = 100 * i + j
      end do
    end do
    d = c
  end subroutine
  subroutine check2(what, kind)
    character(*) :: what
    integer :: kind, e(n, n)
    e = d
    select case (kind)
    case (1)
      do i = 1, n
        e(i, 1) = d(1, i)
      end do
    case (2)
      do j = 1, n
        do i = 2, n
          e(i, j) = d(i - 1, j)
        end do
      end do
    case (3)
      do j = 2, n
        do i = 1, n - 1
          e(i, j) = d(i + 1, j - 1)
        end do
      end do
    case (4)
      do i = 1, n
        e(i, 2) = d(2, n + 1 - i)
      end do
    end select
    write (*, '(a25,4i6)') what, c(1, 1), c(2, 2), c(n, 1), c(1, n)
    if (any(c /= e)) fails = fails + 1
  end subroutine
end program
