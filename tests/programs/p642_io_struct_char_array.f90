! Whole arrays and scalars of derived type whose components include
! CHARACTER arrays, written and read list-directed, formatted and
! unformatted, and as internal files.
program p642
  implicit none
  type :: pair
     character(len=2) :: a(3)
  end type pair
  type :: mixed
     integer :: n
     character(len=3) :: w(2)
     real :: x
  end type mixed
  type(pair) :: foo(2), bar(2)
  type(mixed) :: m(2), m2(2), ms
  character(len=100) :: buf
  character(len=40) :: fbuf
  integer :: bad, i
  bad = 0
  foo(1)%a = 'ab'
  foo(2)%a = 'cd'
  write (buf, *) foo
  print '(A)', trim(buf)
  if (trim(adjustl(buf)) /= 'abababcdcdcd') bad = bad + 1

  write (fbuf, '(6A2)') foo
  print '(A)', trim(fbuf)
  bar(1)%a = '  '
  bar(2)%a = '  '
  read (fbuf, '(6A2)') bar
  if (any(bar(1)%a /= 'ab') .or. any(bar(2)%a /= 'cd')) bad = bad + 1

  m(1) = mixed(7, (/ 'one', 'two' /), 1.5)
  m(2) = mixed(8, (/ 'thr', 'fou' /), 2.5)
  write (fbuf, '(2(I2,2A3,F4.1))') m
  print '(A)', trim(fbuf)
  read (fbuf, '(2(I2,2A3,F4.1))') m2
  do i = 1, 2
    if (m2(i)%n /= m(i)%n .or. any(m2(i)%w /= m(i)%w) .or. m2(i)%x /= m(i)%x) bad = bad + 1
  end do

  ms = m(2)
  write (buf, *) ms
  print '(A)', trim(buf)

  open (11, status='scratch', form='unformatted')
  write (11) m, foo
  rewind (11)
  m2(1)%w = 'xxx'
  m2(2)%w = 'yyy'
  bar(1)%a = 'zz'
  read (11) m2, bar
  close (11)
  if (any(m2(1)%w /= (/ 'one', 'two' /)) .or. any(m2(2)%w /= (/ 'thr', 'fou' /))) bad = bad + 1
  if (any(bar(2)%a /= 'cd')) bad = bad + 1

  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I3)', 'FAIL', bad
  end if
end program p642
