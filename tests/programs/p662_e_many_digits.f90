! E, D, ES, EN and G output with more than a hundred digits after the
! point: every digit of the field is written (the exact decimal
! expansion of the binary value, then zeros), right up to the exponent,
! with no blanks in front.
program p662
  implicit none
  integer, parameter :: n = 9
  character(len=20) :: edit(n)
  character(len=300) :: t
  integer :: width(n), digits(n), i, bad, lead, point, last
  real :: x(n)
  double precision :: y
  data edit / '(E129.122)', '(E120.113)', '(D130.123)', '(ES140.130)', '(EN140.130)', &
              '(1PE135.128)', '(E160.150)', '(G140.130)', '(-2PE130.123)' /
  data width / 129, 120, 130, 140, 140, 135, 160, 136, 130 /
  data digits / 122, 113, 123, 130, 130, 128, 150, 129, 123 /
  data x / 1.5, 1.5, -2.25, 0.1, 12345.0, 3.0, 0.1, 1.5, 7.0 /
  bad = 0
  do i = 1, n
    t = ' '
    write (t, edit(i)) x(i)
    lead = verify(t, ' ') - 1
    point = index(t, '.')
    last = scan(t, 'ED') - 1
    if (last < 0) last = len_trim(t)
    write (*, '(i3, 1x, a12, 3i4)') i, edit(i), len_trim(t), lead, last - point
    write (*, '(a)') t(lead + 1:len_trim(t))
    if (len_trim(t) /= width(i) .or. last - point /= digits(i)) bad = bad + 1
  end do
  y = 1.0d0 / 3.0d0
  t = ' '
  write (t, '(E200.190)') y
  write (*, '(a)') trim(t)
  if (len_trim(t) /= 200 .or. t(5:23) /= '0.33333333333333331' .or. t(197:200) /= 'E+00') bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
end program p662
