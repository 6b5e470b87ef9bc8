! IF constructs, ELSE IF chains and logical IFs whose conditions call
! functions of run-time result length, with block statements that need
! temporaries of their own, EXIT and CYCLE out of the blocks, in a loop.
program p210
  implicit none
  character(len=10) :: s
  integer :: k, n, calls
  common /cnt/ calls
  calls = 0
  s = 'abc'
  if (f(s) == 'abc') then
    print *, '[', f(s)//'x', ']'
  else
    print *, 'no'
  end if
  if (f(s) == 'zz') then
    print *, 'zz'
  else if (g(2) == 'ab') then
    print *, 'elseif ', g(3)//'!'
  end if
  if (len(f(s)//g(1)) == 4) print *, 'four ', f(s)//g(1)
  n = 0
  do k = 1, 200000
    if (g(mod(k, 5) + 1) == 'abcde') then
      n = n + 1
      cycle
    end if
    if (g(mod(k, 7) + 1) == 'abcdefg') then
      if (k > 150000) exit
    end if
  end do
  print *, 'n =', n, ' k =', k, ' calls =', calls
  if (n == 30000 .and. k == 150002 .and. calls == 5) print '(a)', 'OK'
contains
  function f(x)
    character(len=*) :: x
    character(len=len_trim(x)) :: f
    integer :: calls
    common /cnt/ calls
    calls = calls + 1
    f = x(1:len_trim(x))
  end function
  function g(m)
    integer :: m
    character(len=m) :: g
    g = 'abcdefgh'(1:m)
  end function
end program
