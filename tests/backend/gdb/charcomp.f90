program charcomp
  implicit none
  type tagged
    character(len=6) :: tag
    character(len=3) :: codes(2)
  end type
  type(tagged) :: t
  t%tag = 'abcdef'
  t%codes = (/ 'xyz', 'uvw' /)
  print *, t%tag, ' ', t%codes
end program
