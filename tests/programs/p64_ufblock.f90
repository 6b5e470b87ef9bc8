! Unformatted records of whole arrays, sections and mixed items: written
! and read back as blocks and element by element, in part, across
! BACKSPACE, in records short and long (long ones pass straight between
! the items and the file), sequential and direct.
program p64_ufblock
  implicit none
  integer, parameter :: n = 60000
  real(8), allocatable :: big(:), back(:)
  real(8) :: a(4, 5), b(4, 5), v(3)
  complex(8) :: z(3), zb(3)
  integer(2) :: h(6), hb(6)
  integer(1) :: k1, k1b
  logical :: l(2), lb(2)
  character(len=3) :: c(2), cb(2)
  integer :: i, j, ios, bad, m(2, 3), mb(2, 3)
  bad = 0

  do j = 1, 5
    do i = 1, 4
      a(i, j) = i + 10 * j
    end do
  end do
  allocate(big(n), back(n))
  do i = 1, n
    big(i) = i * 0.5d0 - 7
  end do
  z = (/ (1d0, 2d0), (-3d0, 4d0), (5d0, -6d0) /)
  h = (/ 1_2, -2_2, 300_2, -400_2, 5000_2, -6000_2 /)
  k1 = -7
  l = (/ .true., .false. /)
  c = (/ 'abc', 'xyz' /)
  m = reshape((/ 1, 2, 3, 4, 5, 6 /), (/ 2, 3 /))

  open(10, file='p64.dat', status='replace', form='unformatted')
  write(10) a                                   ! 1: a whole array
  write(10) a(2:4:2, 1:5:2)                     ! 2: a section with steps
  write(10) k1, z, h(2:6:2), l, c, m(2, :)      ! 3: mixed kinds
  write(10) big                                 ! 4: a long record
  write(10) a(1, :), big(1:n:2), k1, big(2:n:2) ! 5: long parts and short ones
  write(10) (a(i, 2), i = 1, 4)                 ! 6: element by element
  rewind(10)

  ! as blocks
  b = 0
  read(10) b
  if (any(b /= a)) bad = bad + 1
  ! a section read element by element
  v = 0
  read(10) ((b(i, j), i = 1, 2), j = 1, 3)
  if (any(b(1:2, 1:3) /= a(2:4:2, 1:5:2))) bad = bad + 1
  read(10) k1b, zb, hb(1:3), lb, cb, mb(1, :)
  if (k1b /= k1 .or. any(zb /= z) .or. any(hb(1:3) /= h(2:6:2))) bad = bad + 1
  if (any(lb .neqv. l) .or. any(cb /= c) .or. any(mb(1, :) /= m(2, :))) bad = bad + 1
  ! a long record read in part, then the next one
  read(10) v
  if (any(v /= big(1:3))) bad = bad + 1
  back = 0
  read(10) b(1, :), back(1:n:2)
  if (any(b(1, :) /= a(1, :)) .or. any(back(1:n:2) /= big(1:n:2))) bad = bad + 1
  read(10) v
  if (any(v /= a(1:3, 2))) bad = bad + 1
  ! BACKSPACE over the long records, then read them again
  backspace(10)
  backspace(10)
  back = 0
  read(10) b(1, :), back(1:n:2), k1b, back(2:n:2)
  if (any(back /= big) .or. k1b /= k1) bad = bad + 1
  backspace(10)
  backspace(10)
  back = 0
  read(10) back
  if (any(back /= big)) bad = bad + 1
  ! past the end of a long record: an error
  rewind(10)
  read(10)
  read(10)
  read(10)
  read(10, iostat=ios) back, v
  print '(a,l2)', 'past end of a long record: error', ios /= 0
  rewind(10)
  read(10, iostat=ios) a, v
  print '(a,l2)', 'past end of a short record: error', ios /= 0
  close(10, status='delete')
  print '(a,4f8.1)', 'seq ', a(4, 5), b(1, 5), back(n), back(1)

  ! direct access: records out of order, in part, sections
  open(11, file='p64d.dat', status='replace', form='unformatted', access='direct', recl=160)
  write(11, rec=3) a
  write(11, rec=1) a(2, :), k1
  write(11, rec=2) (a(i, i), i = 1, 4), z
  write(11, rec=5) h(1:6:2), m
  b = 0
  read(11, rec=3) b
  if (any(b /= a)) bad = bad + 1
  v = 0
  read(11, rec=1) v
  if (any(v /= a(2, 1:3))) bad = bad + 1
  read(11, rec=2) b(1:4, 1), zb
  if (any(zb /= z)) bad = bad + 1
  print '(a,4f6.1)', 'diagonal ', b(1:4, 1)
  read(11, rec=5) hb(1:3), mb
  if (any(hb(1:3) /= h(1:6:2)) .or. any(mb /= m)) bad = bad + 1
  ! a record longer than RECL is refused
  write(11, rec=4, iostat=ios) a, a
  print '(a,l2)', 'longer than recl: error', ios /= 0
  close(11, status='delete')

  ! long direct-access records
  open(12, file='p64e.dat', status='replace', form='unformatted', access='direct', recl=8 * n)
  write(12, rec=2) big
  write(12, rec=1) big(n:1:-1)
  back = 0
  read(12, rec=1) back
  if (back(1) /= big(n) .or. back(n) /= big(1)) bad = bad + 1
  read(12, rec=2) back(1:n:3)
  if (any(back(1:n:3) /= big(1:n / 3))) bad = bad + 1
  close(12, status='delete')

  print '(a,i3)', 'failures ', bad
  if (bad == 0) print '(a)', 'OK'
end program
