! Run-time intrinsics (TRANSFER, SPREAD along a run-time dimension) whose
! CHARACTER scalar arguments have a length known only at run time:
! automatic and assumed-length variables as MOLD and as SOURCE, with
! assumed-shape CHARACTER arrays as SOURCE.
program p648
  implicit none
  character(len=1) :: a(4)
  character(len=12) :: out(6)
  integer :: bad, i
  a = (/ 'w', 'x', 'y', 'z' /)
  call work(a, 3, 'pqrs', out)
  do i = 1, 6
    print '(A,A,A)', '[', trim(out(i)), ']'
  end do
  bad = 0
  if (out(1) /= 'wxy') bad = bad + 1
  if (out(2) /= 'zyxw') bad = bad + 1
  if (out(3) /= 'pqrs') bad = bad + 1
  if (out(4) /= 'pq') bad = bad + 1
  if (out(5) /= 'pqrspqrs') bad = bad + 1
  if (out(6) /= 'wxyz') bad = bad + 1
  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I3)', 'FAIL', bad
  end if
contains
  subroutine work(b, n, s, out)
    character(len=1), intent(in) :: b(:)
    integer, intent(in) :: n
    character(len=*), intent(in) :: s
    character(len=12), intent(out) :: out(6)
    character(len=n) :: c
    character(len=n + 1) :: c4
    character(len=len(s)) :: t, sp(2)
    integer :: k
    character(len=1) :: letters(len(s))
    c = transfer(b, c)
    out(1) = c
    c4 = transfer(b(size(b):1:-1), c4)
    out(2) = c4
    letters = transfer(s, letters)
    t = transfer(letters, t)
    out(3) = t
    c = transfer(s, c(1:2))
    out(4) = c(1:2)
    k = 1
    sp = spread(s, dim=k, ncopies=2)
    out(5) = sp(1) // sp(2)
    c4 = transfer(b, mold=c4)
    out(6) = c4
  end subroutine work
end program p648
