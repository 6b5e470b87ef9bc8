! Static storage initialised by DATA in the forms a program uses: repeat
! counts, runs of zeros between values, sections of one and two
! dimensions, implied DO, scattered elements, CHARACTER, INTEGER and REAL,
! and a COMMON block given its values by BLOCK DATA.  The arrays are large
! enough (over 64 KB) that the object's data are written from the repeat
! counts as the object is made; every element must come out as the DATA
! statements give it, and elements no DATA statement names stay zero.
program p850
  implicit none
  real(8) :: a(20000)
  integer :: ib(30000)
  character(len=5) :: c(20000)
  real(4) :: m(100, 300)
  real(8) :: x
  integer :: n
  common /blk/ x(10000), n(10000)
  integer :: i, j, bad
  real(8) :: s
  integer :: t
  data a(1:10) /1d0, 2d0, 3d0, 4d0, 5d0, 6d0, 7d0, 8d0, 9d0, 10d0/
  data a(11:19990) /19980*0.5d0/
  data (a(i), i = 19991, 20000, 2) /5*7d0/
  data a(19994) /-1d0/, a(20000) /-2d0/
  data ib /10000*3, 10000*0, 9999*-4, 123456789/
  data c(1:19998) /19998*'abcde'/, c(19999) /'xy'/, c(20000) /'vwxyz'/
  data m(:, 3:7) /500*2.5/, m(5, 10) /9.0/, (m(i, 300), i = 1, 100, 3) /34*-1.0/
  bad = 0

  s = 0d0
  do i = 1, 20000
    s = s + a(i)
  end do
  write (*, '(a, f14.3)') 'a sum ', s
  write (*, '(a, 6f8.2)') 'a ', a(1), a(10), a(11), a(19990), a(19991), a(19992)
  write (*, '(a, 5f8.2)') 'a ', a(19993), a(19994), a(19998), a(19999), a(20000)

  t = 0
  do i = 1, 30000
    t = t + ib(i)
  end do
  write (*, '(a, 5i11)') 'ib ', t, ib(1), ib(10001), ib(20001), ib(30000)
  if (any(ib(10001:20000) /= 0)) bad = bad + 1

  write (*, '(a, 4(1x, a))') 'c', c(1), c(19998), c(19999), c(20000)
  do i = 1, 19998
    if (c(i) /= 'abcde') bad = bad + 1
  end do

  s = 0d0
  do j = 1, 300
    do i = 1, 100
      s = s + m(i, j)
    end do
  end do
  write (*, '(a, f10.2, 5f6.1)') 'm ', s, m(1, 3), m(100, 7), m(1, 8), m(5, 10), m(4, 300)
  if (m(100, 2) /= 0.0 .or. m(1, 8) /= 0.0 .or. m(2, 300) /= 0.0) bad = bad + 1

  s = 0d0
  t = 0
  do i = 1, 10000
    s = s + x(i)
    t = t + n(i)
  end do
  write (*, '(a, f12.2, i8, 2f8.2, 2i4)') 'blk ', s, t, x(1), x(10000), n(1), n(10000)

  if (bad == 0) then
    write (*, '(a)') 'OK'
  else
    write (*, '(a, i6)') 'bad ', bad
  end if
end program

block data blkdat
  real(8) :: x
  integer :: n
  integer :: k
  common /blk/ x(10000), n(10000)
  data x /4000*1.25d0, 2000*0d0, 4000*-0.75d0/
  data (n(k), k = 1, 10000) /10000*7/
end block data
