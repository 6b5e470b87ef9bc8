! A scalar TRANSFER from an array SOURCE to a CHARACTER result takes its
! bytes from as many elements as it spans (not the first one alone), and
! the assignment truncates or pads MOLD's length to the left side's.
module p38_transfer_m
  implicit none
  type byte
    character(len=1) :: c
  end type
contains
  subroutine to_string(bytes, string)
    type(byte), intent(in) :: bytes(:)
    character(len=*), intent(out) :: string
    string = ''
    string = transfer(bytes, string)
    string(size(bytes) + 1:) = ''
  end subroutine
  function joined(vs) result(s)
    character(len=1), intent(in) :: vs(:)
    character(len=size(vs)) :: s
    s = transfer(vs, s)
  end function
  ! A numeric result from a source whose elements lie apart.
  double precision function joined8(v)
    integer, intent(in) :: v(:)
    joined8 = transfer(v, 1.0d0)
  end function
  subroutine tail(bytes, string)
    character(len=1), intent(in) :: bytes(:)
    character(len=*), intent(out) :: string
    string = '-'
    string(2:) = transfer(bytes, string(2:))
  end subroutine
end module

program p38_transfer
  use p38_transfer_m
  implicit none
  character(len=1) :: b(8)
  character(len=10) :: s10
  character(len=4) :: s4, c4(2)
  character(len=2) :: s2
  character(len=7) :: s7
  character(len=8) :: s8
  integer :: ia(2)
  double precision :: d
  type(byte) :: t(4)
  integer :: bad, n, ic(4), im(2,2)
  bad = 0
  b = (/ 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' /)
  s4 = transfer(b, s4)
  print *, '[', s4, ']'
  s4 = transfer(b(3:6), s4)
  print *, '[', s4, ']'
  s10 = transfer(b, 'abcd')
  print *, '[', s10, ']'
  if (s10 /= 'abcd') bad = bad + 1
  s2 = transfer(b, 'abcd')
  print *, '[', s2, ']'
  c4 = 'zzzz'
  s10 = transfer(b(2:8:2), c4(1))
  print *, '[', s10, ']'
  c4(2) = transfer(b(3:), c4(1))
  print *, c4
  print *, '[', transfer(b(5:8), s2), ']', len(transfer(b, s10))
  ia = (/ 1684234849, 1751606885 /)
  s8 = transfer(ia, s8)
  print *, '[', s8, ']'
  t%c = (/ 'H', 'i', '!', '?' /)
  call to_string(t, s10)
  print *, '[', s10, ']'
  if (s10 /= 'Hi!?') bad = bad + 1
  call to_string(t(1:3:2), s10)
  print *, '[', s10, ']'
  call tail(b(2:7), s7)
  print *, '[', s7, ']'
  if (s7 /= '-bcdefg') bad = bad + 1
  print *, '[', joined(b(2:5)), ']', len(joined(b(1:0)))
  if (joined(b(2:5)) /= 'bcde' .or. joined(b(1:0)) /= '') bad = bad + 1
  ! Numeric results: in place from a contiguous source, element by
  ! element from a section with a step, a dummy's elements, two columns.
  d = 1.5d0
  ia = transfer(d, ia)
  d = 0
  d = transfer(ia, d)
  print *, d
  ic = (/ ia(1), -7, ia(2), -7 /)
  d = transfer(ic(1:3:2), d)
  print *, d, transfer(ic(1:3:2), 1.0d0) + 1, joined8(ic(1::2))
  im(1,:) = ia
  im(2,:) = -7
  print *, transfer(im(1,:), 1.0d0)
  n = transfer(ic(3:1:-2), 1.0)
  print *, n
  if (d /= 1.5d0 .or. joined8(ic(1::2)) /= 1.5d0) bad = bad + 1
  if (s8 /= 'abcdefgh' .or. c4(2) /= 'cdef' .or. d /= 1.5d0) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program
