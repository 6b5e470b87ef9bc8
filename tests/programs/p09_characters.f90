! Characters: substrings, concatenation, comparison, the character
! intrinsics, CHARACTER results and internal files.
program characters
  implicit none
  character(len=10) :: a, b
  character(len=20) :: c
  character(len=8) :: buf
  integer :: i, fails
  fails = 0
  a = 'fortran'
  b = 'ninety'
  c = trim(a) // ' ' // b
  write (*, '(a,a,a)') '[', c, ']'
  if (c /= 'fortran ninety') fails = fails + 1
  write (*, '(a,a)') 'substring ', a(2:4)
  a(1:1) = 'F'
  write (*, '(a,a)') 'assign part ', a
  write (*, '(a,2i4)') 'len', len(a), len_trim(a)
  write (*, '(a,3i4)') 'index', index(a, 'r'), index(a, 'r', back=.true.), index(a, 'xyz')
  if (index(a, 'r', back=.true.) /= 5) fails = fails + 1
  write (*, '(a,2i4)') 'scan/verify', scan('fortran', 'rt'), verify('aabc', 'ab')
  write (*, '(a,l2,l2)') 'compare', a < b, lge('b', 'a')
  write (*, '(a,a,a)') '[', adjustl('   x  '), ']'
  write (*, '(a,a,a)') '[', adjustr('x     '), ']'
  write (*, '(a,a)') 'repeat ', repeat('ab', 3)
  write (*, '(a,i4,a)') 'ichar/char', ichar('A'), char(66)
  write (*, '(a,a)') 'upper ', upper('mixed Case')
  write (buf, '(i8)') 12345
  write (*, '(a,a,a)') 'internal write [', buf, ']'
  read (buf, *) i
  write (*, '(a,i6)') 'internal read', i + 1
  if (i /= 12345) fails = fails + 1
  if (fails == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAIL', fails
  end if
contains
  function upper(s) result(u)
    character(len=*), intent(in) :: s
    character(len=len(s)) :: u
    integer :: k
    u = s
    do k = 1, len(s)
      if (s(k:k) >= 'a' .and. s(k:k) <= 'z') u(k:k) = char(ichar(s(k:k)) - 32)
    end do
  end function upper
end program characters
