! Components of arrays of structures used as arrays: their elements lie a
! structure apart.  Output, input (list-directed, formatted, unformatted),
! assignment both ways, sections, arguments and WHERE.
module comp_m
  implicit none
  type in
    sequence
    integer(2) :: p
    character(3) :: q
  end type
  type t
    sequence
    character(1) :: z
    type(in) :: w
    integer(2) :: k
    character(5) :: c
  end type
contains
  subroutine bump(v, n)
    integer, intent(in) :: n
    type(in), intent(inout) :: v(n)
    v%p = v%p + 1_2
  end subroutine
  subroutine bumpi(v, n)
    integer, intent(in) :: n
    integer(2), intent(inout) :: v(n)
    v = v * 2_2
  end subroutine
  subroutine show(s)
    character(*), intent(in) :: s(:)
    print '(4(a,1x))', s
  end subroutine
end module

program p297
  use comp_m
  implicit none
  type(t) :: x(4)
  type(in) :: y(4)
  character(5) :: cs(4)
  integer :: i
  do i = 1, 4
    x(i)%z = 'z'
    x(i)%w%p = int(10 * i, 2)
    x(i)%w%q = char(64 + i) // 'qq'
    x(i)%k = int(i, 2)
    x(i)%c = char(96 + i) // 'bcde'
  end do
  print *, x%c
  print '(4a6)', x%c
  print *, x%w%q
  print *, x%w
  print *, x(2:3)%w
  print *, x(4:1:-2)%c
  y = x%w
  print *, y
  cs = x%c
  print '(4(a,1x))', cs
  x(1:2)%c = (/ 'ABCDE', 'FGHIJ' /)
  x%w = y(4:1:-1)
  print *, x%w, x%c
  call bump(x%w, 4)
  print *, x%w%p
  call bump(y, 4)
  print *, y%p, y%q
  call bumpi(x%k, 4)
  print *, x%k, x%z
  call show(x%c)
  where (x%w%p > 25) x%c = '*****'
  print *, x%c
  open (10, status='scratch', form='unformatted')
  write (10) x%c, x%w
  rewind (10)
  x%c = ' '
  y = in(0, '   ')
  read (10) x%c, y
  print *, x%c, y
  close (10)
  open (11, status='scratch')
  write (11, '(4a5)') x%c
  write (11, *) x%w
  rewind (11)
  x%c = ' '
  x%w = in(0, '   ')
  read (11, '(4a5)') x%c
  read (11, *) x%w
  print *, x%c, x%w
  print *, x%z, x%k
  print '(a)', 'OK'
end program
