! Character operations and I/O: comparisons of concatenations, nested
! concatenations, overlapping substring assignments, connections without
! FORM=, internal files that are array sections, format positions, and the
! edit descriptors and intrinsics that the run-time library does.
program chario
  implicit none
  integer :: fails
  fails = 0
  call concatenations
  call overlaps
  call connections
  call sections
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(*), intent(in) :: what
    if (.not. ok) then
      fails = fails + 1
      print '(2a)', 'failed: ', what
    end if
  end subroutine

  ! A concatenation as an operand of a comparison, in parentheses, and as
  ! the left operand of another concatenation.
  subroutine concatenations
    character(4) :: c, arr(3)
    character(11) :: a
    character(20) :: b
    c = 'abcd'
    arr = (/ 'ab  ', 'cd  ', 'ef  ' /)
    write (*, '(6l2)') 'a'//c == 'aabcd', 'a'//c /= 'aabcd', 'aabcd' == 'a'//c, &
      'a'//c < 'b', ('a'//c) > 'aabc', 'ab'//'cd' > c//c
    write (*, '(3l2)') arr//'x' == 'ab  x'
    a = ('ONE'//'TWO')//'THREE'
    b = ('x'//c)//(c//'y')
    write (*, '(a,"|",a,"|",i3)') a, b, len(('ONE'//'TWO')//'THREE')
    print *, ('a'//c), lge('a'//c, 'aab')
    call check(a == 'ONETWOTHREE' .and. b == 'xabcdabcdy', 'nested concatenation')
    call dummies('zz', 'zzzz')
    select case ('x'//c(1:2))
    case ('xab')
      print '(a)', 'case xab'
    case default
      call check(.false., 'select case of a concatenation')
    end select
  end subroutine

  subroutine dummies(x, y)
    character(*), intent(in) :: x, y
    write (*, '(3l2)') x//x == y, x//x//x == y//'zz', y == x//(x)
  end subroutine

  ! The right side of a substring assignment is fetched before the store.
  subroutine overlaps
    character(5) :: s
    character(300) :: big
    character(8) :: w(2)
    integer :: i
    s = 'hello'; s(2:5) = s(1:4); print '(a)', s
    s = 'hello'; s(1:4) = s(2:5); print '(a)', s
    s = 'hello'; s = s(2:)//'x'; print '(a)', s
    s = 'hello'; s(2:) = s(:3)//s(:1); print '(a)', s
    do i = 1, 300
      big(i:i) = achar(mod(i, 26) + 65)
    end do
    big(2:300) = big(1:299)
    print '(a,1x,a)', big(1:10), big(295:300)
    w(1) = 'abcdefgh'; w(2) = '12345678'
    w(1)(3:8) = w(1)(1:6)
    print '(2a)', w
  end subroutine

  ! FORM= defaults to UNFORMATTED for direct access; a unit used before
  ! any OPEN takes the form of its first data transfer; RECL= must be
  ! positive for sequential access too.
  subroutine connections
    integer :: i, j, n, ios
    character(12) :: f
    n = 8
    open (31, file='p24_direct.bin', access='direct', recl=n)
    inquire (31, form=f)
    write (31, rec=2) 42, 7
    read (31, rec=2) i, j
    print '(a,1x,2i4)', trim(f), i, j
    close (31, status='delete')
    write (32) 1, 2, 3
    rewind (32)
    read (32) i, j
    inquire (32, form=f)
    print '(a,1x,2i4)', trim(f), i, j
    close (32, status='delete')
    endfile (33)
    rewind (33)
    read (33, end=10) i
    call check(.false., 'read after endfile')
10  close (33, status='delete')
    n = 0
    open (34, file='p24_seq.txt', recl=n, iostat=ios, status='replace')
    call check(ios > 0, 'sequential RECL=0')
    n = -1
    open (34, file='p24_seq.txt', access='direct', recl=n, iostat=ios, status='replace')
    call check(ios > 0, 'direct RECL=-1')
  end subroutine

  ! Internal files that are array sections: contiguous, strided, through
  ! a pointer, of run-time bounds, and assumed-shape dummies.
  subroutine sections
    character(4), target :: rows(6)
    character(4), pointer :: p(:)
    character(3) :: r3(4)
    integer :: k(2), n
    rows = 'xxxx'
    r3 = 'xxx'
    write (r3(2:3), '(i3)') 7
    write (r3(4:1:-2), '(i3/i3)') 1, 2
    print '(4a)', r3
    call fill(rows(1:5:2))
    print '(6a)', rows
    p => rows(2:6:2)
    write (p, '(i4)') 1, 2, 3
    print '(6a)', rows
    read (rows(4:6:2), '(i4)') k
    print '(2i3)', k
    n = 3
    write (rows(n:n+1), '(a)') 'aa', 'bb'
    print '(6a)', rows
    call rd(rows(n:n+1))
  end subroutine

  subroutine fill(a)
    character(*), intent(out) :: a(:)
    write (a, '(a)') 'q', 'r', 's'
  end subroutine

  subroutine rd(a)
    character(*), intent(in) :: a(:)
    character(2) :: x, y
    read (a, '(a)') x, y
    print '(2a)', x, y
  end subroutine
end program chario
