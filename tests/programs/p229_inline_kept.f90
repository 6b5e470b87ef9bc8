! Calls that stay calls under automatic inlining: a COMMON block laid out
! otherwise in the callee, a recursive procedure, character and procedure
! arguments, an alternate entry, a pointer local.  Each still computes
! what it computes without inlining.
program p229
  common /c/ x, y
  real x, y
  integer fails, r
  character(len=8) :: word
  external twice, secnd
  fails = 0
  x = 1
  y = 2
  call other()
  if (abs(x - 0.0) > 1e-6 .or. abs(y - 2.125) > 1e-6) fails = fails + 1
  call fact(5, r)
  if (r /= 120) fails = fails + 1
  word = 'abcdefgh'
  call upcase(word(2:4))
  if (word /= 'aBCDefgh') fails = fails + 1
  call apply(twice, 4, r)
  if (r /= 8) fails = fails + 1
  call first(r)
  if (r /= 1) fails = fails + 1
  call secnd(r)
  if (r /= 2) fails = fails + 1
  call viaptr(r)
  if (r /= 7) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
end program

subroutine other()
  common /c/ y
  double precision y
  y = 3d0
end

recursive subroutine fact(n, r)
  integer n, r
  if (n <= 1) then
    r = 1
  else
    call fact(n - 1, r)
    r = r * n
  end if
end

subroutine upcase(s)
  character(len=*) s
  do i = 1, len(s)
    s(i:i) = char(ichar(s(i:i)) - 32)
  end do
end

subroutine apply(f, i, r)
  integer i, r
  external f
  call f(i, r)
end

subroutine twice(i, r)
  integer i, r
  r = 2 * i
end

subroutine first(r)
  integer r
  r = 1
  return
  entry secnd(r)
  r = 2
end

subroutine viaptr(r)
  integer r
  integer, pointer :: p
  integer, target :: t
  t = 7
  p => t
  r = p
end
