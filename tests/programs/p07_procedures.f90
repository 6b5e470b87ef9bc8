! Procedures: internal and recursive procedures, OPTIONAL and keyword
! arguments, assumed-shape, assumed-size, automatic and CHARACTER(*)
! objects, array-valued and CHARACTER functions, INTENT.
program procedures
  implicit none
  integer :: fails, k
  real :: a(5), b(3, 2)
  character(len=12) :: s
  fails = 0
  a = (/ 1.0, 2.0, 3.0, 4.0, 5.0 /)
  b = 1.0
  write (*, '(a,i6)') 'factorial', fact(6)
  if (fact(6) /= 720) fails = fails + 1
  write (*, '(a,2f8.2)') 'optional', total(a), total(a, 2.0)
  if (abs(total(a, 2.0) - 30.0) > 1.0e-5) fails = fails + 1
  write (*, '(a,f8.2)') 'keyword', total(scale=3.0, v=a(1:2))
  write (*, '(a,f8.2)') 'assumed shape', colsum(b)
  call sizeless(a, 5, k)
  write (*, '(a,i4)') 'assumed size', k
  if (k /= 15) fails = fails + 1
  call automatic(4, k)
  write (*, '(a,i4)') 'automatic', k
  if (k /= 10) fails = fails + 1
  s = greet('yf90')
  write (*, '(a,a)') 'character function ', s
  if (s /= 'hello, yf90') fails = fails + 1
  write (*, '(a,i4)') 'len of dummy', lenof('abcdefg')
  write (*, '(a,3f6.1)') 'array function', twice(a(1:3))
  k = 1
  call incr()
  call incr()
  write (*, '(a,i4)') 'internal', k
  if (k /= 3) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains
  subroutine incr()
    k = k + 1
  end subroutine incr
  recursive integer function fact(n) result(f)
    integer, intent(in) :: n
    if (n <= 1) then
      f = 1
    else
      f = n * fact(n - 1)
    end if
  end function fact
  real function total(v, scale)
    real, intent(in) :: v(:)
    real, intent(in), optional :: scale
    total = sum(v)
    if (present(scale)) total = total * scale
  end function total
  real function colsum(m)
    real, intent(in) :: m(:, :)
    colsum = sum(m(:, 1)) + size(m, 2)
  end function colsum
  function twice(v) result(r)
    real, intent(in) :: v(:)
    real :: r(size(v))
    r = 2.0 * v
  end function twice
  function greet(name) result(g)
    character(len=*), intent(in) :: name
    character(len=12) :: g
    g = 'hello, ' // name
  end function greet
  integer function lenof(c)
    character(len=*), intent(in) :: c
    lenof = len(c)
  end function lenof
end program procedures

subroutine sizeless(v, n, isum)
  integer n, isum, i
  real v(*)
  isum = 0
  do i = 1, n
    isum = isum + int(v(i))
  end do
end subroutine sizeless

subroutine automatic(n, isum)
  integer n, isum, i
  integer w(n)
  do i = 1, n
    w(i) = i
  end do
  isum = sum(w)
end subroutine automatic
