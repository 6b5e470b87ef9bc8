! Executable constructs, arrays, pointers and I/O of Fortran 90.
! units: constructs
program constructs
  implicit none
  integer, parameter :: n = 8
  integer :: i, j, k, ios, code
  integer, dimension(n) :: iv = (/ (i, i = 1, n) /)
  real :: a(n, n), b(n), s
  real, allocatable :: work(:), grid(:, :)
  real, pointer :: p(:), q
  real, target :: t(n)
  character(len=20) :: line
  character(len=*), parameter :: fmt = '(3i4)'
  logical :: done = .false.
  complex :: z = (1.0, 2.0)
  namelist /params/ i, s, done

  allocate (work(n), grid(0:n, -1:1), stat = ios)
  p => t
  p(2:n:2) = 0.0
  q => t(1)
  nullify (q)
  t = 1.0
  a = reshape((/ (real(i), i = 1, n * n) /), (/ n, n /))
  b = a(:, 1) + sum(a, dim = 2)
  b(n:1:-1) = b
  where (b > 10.0)
    b = 10.0
  elsewhere
    b = b * 2.0
  end where
  where (a < 0.0) a = -a

  outer: do i = 1, n
    inner: do j = 1, n
      if (j > i) cycle outer
      if (a(i, j) > 100.0) exit inner
      a(i, j) = a(i, j) + 1.0
    end do inner
  end do outer

  k = 0
  do while (k < n)
    k = k + 1
  end do
  do
    k = k - 1
    if (k <= 0) exit
  end do

  select case (k)
  case (:-1)
    code = -1
  case (0)
    code = 0
  case (1:5, 7)
    code = 1
  case default
    code = 2
  end select
  check: select case (line(1:1))
  case ('a':'z') check
    code = 3
  end select check

  named: if (done) then
    code = 4
  else if (k == 0) then named
    code = 5
  else named
    code = 6
  end if named

  write (line, '(i5)') code
  read (line, *) k
  write (*, fmt, advance = 'no') iv(1:3)
  write (*, *)
  write (unit = 6, fmt = '(a)', iostat = ios) trim(line)
  write (6, nml = params)
  read (5, nml = params, iostat = ios, end = 99)
  open (10, file = 'scratch.dat', status = 'replace', action = 'readwrite', &
        position = 'rewind', recl = 80, delim = 'apostrophe', pad = 'yes')
  inquire (10, action = line, iostat = ios)
  inquire (iolength = k) a, b
  close (10)
99 continue
  deallocate (work, grid)
  s = dot_product(b, b) + abs(z)
  call report(s, count = n)
contains
  subroutine report(x, count)
    real, intent(in) :: x
    integer, intent(in), optional :: count
    if (present(count)) print '(a, f8.2, i4)', 'report', x, count
  end subroutine report
end program constructs
