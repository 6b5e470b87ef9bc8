! The same work as rtbench.c, for gfortran.
program rtbench
  implicit none
  integer, parameter :: n = 1000000
  real, allocatable :: x(:), y(:)
  integer :: i, bad
  integer(8) :: c0, c1, c2, c3, rate
  allocate(x(n), y(n))
  do i = 1, n
    x(i) = real((i - 1) * 0.37d0 - 1000.0d0)
  end do
  open(10, file='rtbench.dat', status='replace')
  call system_clock(c0, rate)
  do i = 1, n
    write(10, '(F12.5)') x(i)
  end do
  call system_clock(c1)
  rewind(10)
  do i = 1, n
    read(10, '(F12.5)') y(i)
  end do
  call system_clock(c2)
  rewind(10)
  write(10, *) x
  rewind(10)
  read(10, *) y
  call system_clock(c3)
  bad = count(x /= y)
  close(10, status='delete')
  print '(3F8.3,I8)', real(c1 - c0) / rate, real(c2 - c1) / rate, real(c3 - c2) / rate, bad
end program rtbench
