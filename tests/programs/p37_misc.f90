! CHARACTER operands whose length comes with the dummy (assumed length) in
! module and contained procedures, used inside an expression.
module p37m
  integer :: bad = 0
contains
  subroutine pick(a, b, m)
    character(len=*) :: a(:), b(:)
    logical :: m(:)
    integer :: i
    do i = 1, size(a)
      print '(a)', merge(a(i), b(i), m(i)) // '|'
    end do
    if (merge(a(2), b(2), m(2)) // '|' /= 'jkl|') bad = bad + 1
    if (len(merge(a(1), b(1), m(1)) // '|') /= 4) bad = bad + 1
    print '(a)', '<' // a(2) // '>'
  end subroutine
end module
program p37_misc
  use p37m
  character(len=3) :: a(2) = (/'abc','def'/), b(2) = (/'ghi','jkl'/)
  logical :: m(2) = (/.true., .false./)
  call pick(a, b, m)
  call inner(a)
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine inner(x)
    character(len=*) :: x(:)
    print '(a)', merge(x(1), x(2), m(2)) // '!'
    if (x(1) // x(2) /= 'abcdef') bad = bad + 1
  end subroutine
end program
