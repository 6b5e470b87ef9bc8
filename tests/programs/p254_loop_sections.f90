! Array assignments inside DO loops whose subscripts are linear in the
! loops' indices, directly or through scalars the loop sets: rows and
! columns that differ by a constant in every trip never overlap, those
! that coincide must go through a temporary when the sections run in
! opposite directions.  Steps of 1 and 2, a DO WHILE, nested loops.
program p254
  integer, parameter :: m = 6, n = 7
  real :: a(m, n), b(m, n)
  integer :: i, j, k, l
  call init(a)
  do i = 1, n - 1
    j = i + 1
    a(1:m, j) = a(m:1:-1, i) + 1
  end do
  call show('shift', a)
  call init(a)
  do i = 1, n
    j = i
    a(1:m, j) = a(m:1:-1, i) + 1
  end do
  call show('same', a)
  call init(a)
  do i = 1, n - 1, 2
    j = i + 1
    a(2:m, j) = a(1:m-1, i) * 2 + a(m:2:-1, j)
  end do
  call show('step2', a)
  call init(a)
  do i = n, 2, -1
    k = i - 1
    a(1:m, k) = a(m:1:-1, i) - a(1:m, k)
  end do
  call show('down', a)
  call init(a)
  do i = 1, 3
    do l = 1, 2
      j = 2 * i + l - 1
      k = j - 1
      a(l:l+3, j) = a(l+3:l:-1, k) + a(l:l+3, j)
    end do
  end do
  call show('nest', a)
  call init(a)
  i = 1
  do while (i < n)
    j = i + 1
    a(1:m, j) = a(m:1:-1, i) + a(1:m, j)
    i = i + 1
  end do
  call show('while', a)
  call init(a)
  call init(b)
  do i = 1, n
    k = n + 1 - i
    b(1:m, k) = a(m:1:-1, i)
    a(1:m, i) = b(1:m, k) * 3
  end do
  call show('two', a)
  call show('twob', b)
  print '(a)', 'OK'
contains
  subroutine init(x)
    real :: x(:, :)
    integer :: p, q
    do q = 1, size(x, 2)
      do p = 1, size(x, 1)
        x(p, q) = p + 10 * q
      end do
    end do
  end subroutine
  subroutine show(what, x)
    character(*) :: what
    real :: x(:, :)
    integer :: q
    real :: s
    integer :: r
    s = 0
    do q = 1, size(x, 2)
      s = s + q * sum(x(:, q) * (/ (real(r), r = 1, size(x, 1)) /))
    end do
    print '(a,f14.1)', what, s
  end subroutine
end program
