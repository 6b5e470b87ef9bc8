! Character operations and I/O: comparisons of concatenations, nested
! concatenations, overlapping substring assignments, connections without
! FORM=, internal files that are array sections, format positions, and the
! edit descriptors and intrinsics that the run-time library does.
program chario
  implicit none
  integer :: fails, counter
  fails = 0
  call concatenations
  call overlaps
  call connections
  call sections
  call editing
  call small_kinds
  call trims
  call merges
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
    open (38, file='p24_pos.txt', status='replace')
    write (38, '(a)') 'one'
    close (38)
    open (38, file='p24_pos.txt', position='append')
    inquire (38, position=f)
    write (*, '(a)', advance='no') trim(f)
    close (38)
    open (38, file='p24_pos.txt', position='rewind')
    inquire (38, position=f)
    write (*, '(1x,a)', advance='no') trim(f)
    read (38, *)
    rewind (38)
    inquire (38, position=f)
    write (*, '(1x,a)') trim(f)
    close (38, status='delete')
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
    call substring_sections
  end subroutine

  ! Internal files whose records are substrings of the elements of a
  ! section, and of a component's section.
  subroutine substring_sections
    type holder
      character(4) :: rows(4)
    end type
    type(holder) :: x
    character(6) :: m(3)
    character(2) :: a, b
    integer :: n, k(2)
    n = 2
    m = 'abcdef'
    write (m(1:3:2)(2:4), '(a)') 'XY', 'ZW'
    print '(3a)', m
    m = 'abcdef'
    write (m(1:3:2)(n:n+2), '(a)') 'XY', 'ZW'
    read (m(3:1:-2)(n:n+1), '(a)') a, b
    print '(3a,1x,a,1x,a)', m, a, b
    x%rows = '....'
    write (x%rows(2:3), '(i4)') 11, 22
    read (x%rows(2:3), *) k
    print '(4a,2i3)', x%rows, k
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

  ! Gw.0 is E editing; a nonadvancing WRITE that tabbed left leaves the
  ! rest of its record to the next statement; PAD='NO' gives a short
  ! nonadvancing read nothing; DELIM='NONE' namelist output is not
  ! delimited; a zero MODULO has the sign of P.
  subroutine editing
    character(60) :: buf
    character(1) :: c2(2)
    character(3) :: w
    integer :: ios, sz
    real :: a, p
    write (buf, '(6(1X,1PG9.0e2))') 0.0, 0.04, 0.06, 0.4, 0.6, 243.0
    print '(a)', trim(buf)
    open (35, file='p24_adv.txt', status='replace')
    write (35, '(a,t1,a)', advance='no') 'xxxxxxxxx', 'abc'
    write (35, '(a)') 'def'
    write (35, '(a,t1,a)', advance='no') 'xxxxxxxxx', 'abc'
    write (35, '(a,t2,a)', advance='no') '12', '3'
    write (35, '(a)') 'Z'
    write (35, '(a,tl2)', advance='no') 'pq'
    close (35)
    open (35, file='p24_adv.txt', status='old')
    read (35, '(a)') buf
    print '(a)', trim(buf)
    read (35, '(a)') buf
    print '(a)', trim(buf)
    read (35, '(a)') buf
    print '(a)', trim(buf)
    close (35, status='delete')
    open (36, file='p24_pad.txt', status='replace', pad='no')
    write (36, '(a)') 'a', 'b'
    rewind (36)
    c2 = 'y'
    read (36, '(2a)', iostat=ios, advance='no') c2
    print '(l2,1x,2a)', ios < 0, c2
    rewind (36)
    w = 'zzz'
    read (36, '(a3)', iostat=ios, advance='no', size=sz) w
    print '(l2,1x,a,i2)', ios < 0, w, sz
    close (36, status='delete')
    call nml_undelimited
    a = -4.; p = 2.
    write (*, '(4f5.1)') sign(1., modulo(a, p)), sign(1., modulo(-a, -p)), &
      sign(1., modulo(-4., 2.)), sign(1d0, modulo(-4d0, 2d0))
  end subroutine

  subroutine nml_undelimited
    character(3) :: ch
    character(40) :: line
    integer :: k
    logical :: quoted
    namelist /nm/ ch
    ch = 'a''a'
    open (37, file='p24_nml.txt', status='replace', delim='none')
    write (37, nm)
    rewind (37)
    quoted = .false.
    do k = 1, 3
      read (37, '(a)') line
      quoted = quoted .or. index(line, '"') > 0
    end do
    print '(a,l2)', 'quoted', quoted
    close (37, status='delete')
  end subroutine

  ! The bit and numeric intrinsics on INTEGER(1) and INTEGER(2) work on
  ! the kind's own bits.
  subroutine small_kinds
    integer(2) :: j, j2
    integer(1) :: k, k2
    integer :: s
    j = -1; k = -1; s = 1
    write (*, '(6i7)') ishft(j, -1), ishft(k, -1), ishft(j, -3), ishft(j, 3), ishft(k, 2), ishft(j, -s)
    j = -32768; k = -128
    write (*, '(6i7)') ishft(j, -15), ishftc(j, 1), ishftc(j, s), ishft(k, -7), ishftc(k, 1), ishftc(k, -1, 8)
    j = 9
    write (*, '(3i7)') ishftc(j, 1, 4), ishftc(j, -1, 4), ishftc(int(9, 2), s, 4)
    j = -3; j2 = 2; k = -3; k2 = 2
    write (*, '(6i7)') dim(j, j2), dim(j2, j), dim(k, k2), dim(k2, k), sign(j, j2), sign(k2, k)
    write (*, '(2i7)') dim(int(-3, 2), int(2, 2)), sign(int(-3, 1), int(2, 1))
  end subroutine

  ! TRIM of a variable passed to a procedure that changes the variable is
  ! a value of its own; TRIM of an element whose subscript calls a
  ! function calls it once; ES and EN of zero.
  subroutine trims
    character(12) :: str
    character(4) :: b(2)
    character(24) :: line
    str = '1234567890'
    call trim_sub(trim(str), str)
    print '(3a)', '[', str, ']'
    b(1) = 'a'
    b(2) = 'bc'
    counter = 0
    write (line, '(a,a)') trim(b(next())), 'X'
    print '(a,i2)', trim(line), counter
    write (line, '(es10.3,en11.3)') 0.0, 0.0
    print '(a)', line
  end subroutine

  subroutine trim_sub(a, b)
    character(*), intent(in) :: a
    character(*), intent(out) :: b
    b = ''
    b = a(1:5)
  end subroutine

  integer function next()
    counter = counter + 1
    next = counter
  end function

  ! A CHARACTER MERGE used in place has its sources' length.
  subroutine merges
    character(3) :: a(3), b(3), c
    logical :: m(3), t
    a = (/ 'aaa', 'bbb', 'ccc' /)
    b = (/ 'xxx', 'yyy', 'zzz' /)
    m = (/ .true., .false., .true. /)
    t = .true.
    c = 'cd '
    print '(4a)', merge('yes', 'no ', t), merge('yes', 'no ', c == 'cd'), '[', merge('yes', 'no ', c//c == 'cd cd')
    write (*, '(3l2,1x,a)') merge(a, b, m) == 'aaa', merge(a(1), 'qqq', .false.)//'|'
    call merge_dummies('abcd', 'wxyz', .false.)
  end subroutine

  subroutine merge_dummies(x, y, k)
    character(*), intent(in) :: x, y
    logical, intent(in) :: k
    write (*, '(3a,i3,l2)') '[', merge(x, y, k), ']', len(merge(x, y, k)), merge(x, y, k) == 'wxyz'
  end subroutine
end program chario
