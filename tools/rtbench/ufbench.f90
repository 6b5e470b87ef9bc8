! The same work as ufbench.c, for gfortran.
program ufbench
  implicit none
  integer, parameter :: n = 1000000
  real(8), allocatable :: x(:), y(:)
  integer :: i, bad
  integer(8) :: c0, c1, c2, c3, c4, rate
  allocate(x(n), y(n))
  do i = 1, n
    x(i) = (i - 1) * 0.37d0 - 1000.0d0
  end do
  open(10, file='ufbench.dat', status='replace', form='unformatted')
  call system_clock(c0, rate)
  write(10) x
  call system_clock(c1)
  rewind(10)
  read(10) y
  call system_clock(c2)
  bad = count(x /= y)
  rewind(10)
  do i = 1, n
    write(10) x(i)
  end do
  call system_clock(c3)
  rewind(10)
  y = 0
  do i = 1, n
    read(10) y(i)
  end do
  call system_clock(c4)
  bad = bad + count(x /= y)
  close(10, status='delete')
  print '(4F8.3,I8)', real(c1 - c0) / rate, real(c2 - c1) / rate, real(c3 - c2) / rate, real(c4 - c3) / rate, bad
end program ufbench
