! CHARACTER pointers to substrings, under the whole-program step's alias
! analysis: writing through the pointer changes the string it was cut
! from, also through a pointer to a substring of a pointer's target, and
! a string in COMMON reached from another procedure.
program p722
  implicit none
  character(len=7), target :: t
  character(len=9), target :: u
  character(len=5), pointer :: p
  character(len=3), pointer :: q
  character(len=6) :: s
  common /p722c/ s
  integer :: nbad
  external poke
  nbad = 0
  p => t(1:5)
  t = 'aaaaaaa'
  p = 'bbbbb'
  print '(a)', t
  if (t /= 'bbbbbaa') nbad = nbad + 1
  p => u(3:7)
  q => p(2:4)
  u = '123456789'
  q = 'xyz'
  print '(a,1x,a)', u, p
  if (u /= '123xyz789' .or. p /= '3xyz7') nbad = nbad + 1
  s = 'common'
  call poke()
  print '(a)', s
  if (s /= 'coMMon') nbad = nbad + 1
  if (nbad == 0) print '(a)', 'OK'
end program

subroutine poke()
  character(len=6), target :: s
  common /p722c/ s
  character(len=2), pointer :: r
  r => s(3:4)
  r = 'MM'
end subroutine
