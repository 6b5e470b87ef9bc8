! ANY and ALL of LOGICAL(1) and LOGICAL(2) masks, along a dimension and
! whole: the result has the mask's kind; written with L edit
! descriptors, assigned, tested in IF and folded from constants.
program p666
  implicit none
  logical(kind=1) :: m1(3,3), r1(3)
  logical(kind=2) :: m2(2,4)
  logical(kind=1), parameter :: c1(2,2) = reshape((/ .true., .false., .true., .true. /), (/ 2, 2 /))
  logical :: r4(4)
  character(len=12) :: line
  integer :: bad
  bad = 0
  m1 = .true.
  m1(2,2) = .false.
  m1(:,3) = .false.
  write (line, '(3L1, 1X, 3L1)') any(m1, dim=1), all(m1, dim=1)
  print '(a)', line
  if (line /= 'TTF TFF') bad = bad + 1
  write (line, '(3L2)') any(m1, 2)
  print '(a)', line
  if (line /= ' T T T') bad = bad + 1
  r1 = all(m1, dim=2)
  print *, r1
  if (r1(1) .or. r1(2) .or. r1(3)) bad = bad + 1
  m2 = .false.
  m2(2,3) = .true.
  r4 = any(m2, 1)
  write (*, '(4L2, 2L2)') r4, any(m2), all(m2)
  if (count(r4) /= 1 .or. .not. r4(3)) bad = bad + 1
  if (any(m1 .and. .not. m1)) bad = bad + 1
  if (.not. all(m1(:,1))) bad = bad + 1
  print *, kind(any(m1, 1)), kind(all(m1, 1)), kind(any(m2)), kind(all(m2, 2)), kind(any(r4))
  if (kind(any(m1, 1)) /= 1 .or. kind(any(m2)) /= 2 .or. kind(any(r4)) /= kind(.true.)) bad = bad + 1
  write (line, '(2L1, 1X, 2L1)') any(c1, 1), all(c1, 1)
  print '(a)', line
  if (line /= 'TT FT') bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
end program p666
