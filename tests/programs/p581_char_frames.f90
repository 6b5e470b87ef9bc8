! CHARACTER results and passed lengths, a host's variables reached from an
! internal procedure, ENTRY points, and automatic arrays with calls made
! after them, at the default level.
module m581
  implicit none
contains
  function tag(s, n) result(r)
    character(len=*), intent(in) :: s
    integer, intent(in) :: n
    character(len=len(s) + 2) :: r
    character(len=8) :: b
    write (b, '(i2.2)') n
    r = s // b(1:2)
  end function tag

  integer function spaces(s)
    character(len=*), intent(in) :: s
    integer :: k
    spaces = 0
    do k = 1, len(s)
      if (s(k:k) == ' ') spaces = spaces + 1
    end do
  end function spaces

  subroutine fill(n, total)
    integer, intent(in) :: n
    integer, intent(out) :: total
    integer :: work(n), k
    character(len=n) :: line
    do k = 1, n
      work(k) = k * k
    end do
    line = repeat('ab', n)
    total = sum(work) + spaces(line) + len_trim(tag(line(1:3), n))
    call add_one(work, n)
    total = total + work(n)
  end subroutine fill

  subroutine add_one(v, n)
    integer, intent(in) :: n
    integer, intent(inout) :: v(n)
    v = v + 1
  end subroutine add_one
end module m581

integer function first(a)
  integer, intent(in) :: a
  integer :: other, b
  first = a + 100
  return
  entry other(b)
  other = b + 200
end function first

program p581_char_frames
  use m581
  implicit none
  integer :: total, k, count, first, other
  character(len=12) :: name
  character(len=20) :: s
  count = 0
  do k = 1, 50
    name = tag('run', k)
    if (name(4:5) == '07') count = count + 1
    if (name < 'run10') count = count + 1
  end do
  print '(a,i6,1x,a)', 'tag', count, trim(tag('x', 42))
  call fill(5, total)
  print '(a,i8)', 'fill', total
  call fill(300, total)
  print '(a,i8)', 'fill', total
  total = 0
  call host_sum(10)
  print '(a,i8)', 'host', total
  print '(a,2i6)', 'entry', first(1), other(2)
  s = 'abc'
  print '(a,l2,l2,l2,l2)', 'compare', s == 'abc', s > 'abc' // char(0), 'abc ' == 'abc', &
      s(1:2) // char(200) > s(1:3)
  print '(a,4i3)', 'len_trim', len_trim('abcd    '), len_trim('    '), len_trim('a       b'), len_trim(s)
  print '(a)', 'OK'
contains
  subroutine host_sum(n)
    integer, intent(in) :: n
    integer :: i
    do i = 1, n
      total = total + i * k
    end do
  end subroutine host_sum
end program p581_char_frames
