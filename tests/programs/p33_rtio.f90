! Run-time I/O and literal edge cases: a format held in a CHARACTER array
! or a longer variable ends at its closing parenthesis (what follows is
! ignored); undelimited CHARACTER values of a namelist follow one another
! without separators; a character literal may hold the byte 2.
program rtio
  implicit none
  call array_formats
  call namelist_undelimited
  call byte_two
  print '(a)', 'OK'
contains
  subroutine array_formats
    character(len=1) :: g(8)
    character(len=4) :: h(2)
    character(len=12) :: b
    character(len=20) :: v
    g = (/ '(', '3', 'A', '4', ')', 'X', 'Y', '(' /)
    write (b, g) 'Hell', 'o wo', 'rld!'
    print '(a)', b
    write (b, g(1:7)) 'hell', 'o Wo', 'rld!'
    print '(a)', b
    h(1) = '(3A4'
    h(2) = ')zz('
    write (b, h) 'abcd', 'efgh', 'ijkl'
    print '(a)', b
    v = '(2I3) trailing ( '
    write (b, v) 12, 345
    print '(a)', b
  end subroutine

  subroutine namelist_undelimited
    character(len=5) :: days(3)
    character(len=80) :: line
    integer :: k
    logical :: found
    namelist /week/ days
    days = (/ 'mon', 'tue', 'wed' /)
    open (38, status='scratch', delim='none')
    write (38, week)
    rewind (38)
    found = .false.
    do k = 1, 3
      read (38, '(a)') line
      found = found .or. index(line, 'mon  tue  wed  ') > 0
    end do
    close (38)
    print '(a,l2)', 'undelimited values adjoin', found
  end subroutine

  subroutine byte_two
    character(len=3) :: s
    s = "ab"
    print '(4i4)', iachar(s(1:1)), iachar(s(2:2)), iachar(s(3:3)), len("ab")
    print '(2i4)', iachar(''), iachar("")
    print '(l2)', achar(2) == ""
  end subroutine
end program
