! Derived-type I/O items whose components are structures holding arrays
! (CHARACTER and numeric), and a namelist of such structures: the nested
! tables describe those arrays by their descriptors.
program p643
  implicit none
  type :: pair
     character(len=2) :: a(3)
  end type pair
  type :: outer
     type(pair) :: p
     character(len=1) :: c(2)
  end type outer
  type :: page
     real :: v(2)
     integer :: k
  end type page
  type :: book
     type(page) :: pg(2)
     character(len=3) :: t(2)
  end type book
  type(outer) :: o, o2, os(2)
  type(book) :: b, b2
  character(len=60) :: fbuf
  character(len=80) :: nbuf(12)
  integer :: bad
  namelist /nl/ b
  bad = 0
  o%p%a = (/ 'pq', 'rs', 'tu' /)
  o%c = (/ 'y', 'z' /)
  write (fbuf, '(3A2,2A1)') o
  print '(A)', trim(fbuf)
  read (fbuf, '(3A2,2A1)') o2
  if (any(o2%p%a /= o%p%a) .or. any(o2%c /= o%c)) bad = bad + 1
  write (fbuf, *) o
  print '(A)', trim(fbuf)

  os(1) = o
  os(2)%p%a = (/ 'AB', 'CD', 'EF' /)
  os(2)%c = (/ 'G', 'H' /)
  write (fbuf, '(2(3A2,2A1))') os
  print '(A)', trim(fbuf)

  b%pg(1)%v = (/ 1.0, 2.0 /)
  b%pg(1)%k = 3
  b%pg(2)%v = (/ 4.0, 5.0 /)
  b%pg(2)%k = 6
  b%t = (/ 'abc', 'def' /)
  open (12, status='scratch', form='unformatted')
  write (12) b, o
  rewind (12)
  read (12) b2, o2
  close (12)
  if (any(b2%pg(2)%v /= b%pg(2)%v) .or. b2%pg(1)%k /= 3 .or. any(b2%t /= b%t)) bad = bad + 1
  if (any(o2%p%a /= o%p%a)) bad = bad + 1

  write (nbuf, nml=nl)
  b2%pg(1)%v = 0
  b2%pg(2)%k = 0
  b2%t = '   '
  read (nbuf, nml=nl)
  if (any(b%pg(1)%v /= (/ 1.0, 2.0 /)) .or. b%pg(2)%k /= 6 .or. any(b%t /= (/ 'abc', 'def' /))) bad = bad + 1
  print '(2F5.1,I3,2F5.1,I3,1X,2A3)', b

  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I3)', 'FAIL', bad
  end if
end program p643
