! Pointer-valued function references used as values and as actual
! arguments, and CHARACTER values reached through an address: each check
! prints what it computed.

! TRIM, LEN_TRIM and ADJUSTL of a CHARACTER object of run-time length
! and of a CHARACTER pointer read the value, not the address slot.
subroutine p29_auto_char(n)
  implicit none
  integer, intent(in) :: n
  character(len=n) :: temp
  character(len=8), target :: t
  character(len=8), pointer :: p
  character(len=20) :: x
  temp = 'ab'
  t = '  cd'
  p => t
  x = trim(temp)
  print *, '[', x, ']', len(temp), len_trim(temp), len(trim(temp))
  print *, '[', trim(temp) // '|', ']', index(temp, 'b')
  print *, len_trim(p), '[', trim(adjustl(p)), ']', len_trim(temp(1:4))
end subroutine p29_auto_char

! A constant array of assumed length from substrings by the DO variable.
subroutine p29_const_substrings()
  implicit none
  integer :: i
  character(len=*), parameter :: w = 'xyzw'
  character(len=*), parameter :: u(4) = (/ (w(i:i), i = 1, 4) /)
  character(len=*), parameter :: v(3) = (/ (w(i:i+1), i = 1, 3) /)
  print *, len(u), u, ' ', len(v), v
end subroutine p29_const_substrings

program p29_ptrfn
  implicit none
  call p29_auto_char(8)
  call p29_const_substrings()
  print '(a)', 'OK'
end program p29_ptrfn
