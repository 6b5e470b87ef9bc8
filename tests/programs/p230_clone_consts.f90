! A procedure too large to inline whose formal controls a loop and an
! array bound, called with constants: each call gets a clone with the
! constant at its entry.  The user's own procedures whose names are the
! procedure's name and a number stay what they are.
program p230
  real x(10), y(4)
  integer fails, hits
  common /h/ hits
  fails = 0
  hits = 0
  call scale(x, 10)
  call scale(y, 4)
  call scale1()
  call scale2()
  if (x(10) /= 20 .or. y(4) /= 8 .or. x(1) /= 2) fails = fails + 1
  if (hits /= 12) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program

subroutine scale(a, n)
  integer n, i
  real a(n)
  do i = 1, n
    a(i) = i * 2
  end do
  if (n > 100) then
    print *, 'big', n, n, n, n
    print *, 'big', n, n, n, n
    print *, 'big', n, n, n, n
    print *, 'big', n, n, n, n
    print *, 'big', n, n, n, n
    print *, 'big', n, n, n, n
    print *, 'big', n, n, n, n
  end if
end

subroutine scale1()
  integer hits
  common /h/ hits
  hits = hits + 5
end

subroutine scale2()
  integer hits
  common /h/ hits
  hits = hits + 7
end
