! Pointer-valued function results whose function also takes arguments
! (an assumed-shape array among them): the caller and the function must
! agree on where each argument and its descriptor go; a CHARACTER result
! whose length the dummies give has that length wherever it is used.
program p35_ptrres
  implicit none
  integer :: src(5)
  integer, pointer :: k(:), q(:)
  integer :: v(3), bad, j
  character(len=8) :: s
  bad = 0
  src = (/ 1, 2, 3, 4, 5 /)
  k => f(src, 3, 4)
  print *, size(k), k
  if (size(k) /= 3 .or. any(k /= 4)) bad = bad + 1
  q => f(src(2:4), 2, size(src))
  print *, size(q), q
  if (size(q) /= 2 .or. any(q /= 5)) bad = bad + 1
  v = f(src, 3, 9)
  print *, v
  if (any(v /= 9)) bad = bad + 1
  print *, sum(g(src, 2))
  deallocate(k, q)
  j = 3
  s = f4(j)
  print *, '[', s, ']', len(f4(j + 2)), len(f4(0)), len(g2(j))
  if (s /= 'abc' .or. len(f4(j + 2)) /= 5 .or. len(f4(0)) /= 0 .or. len(g2(j)) /= 6) bad = bad + 1
  print *, '[', f4(4), ']', '[', g2(2), ']'
  if (f4(4) /= 'abcd' .or. g2(2) /= '0123') bad = bad + 1
  call show(f4(2), 2)
  call show(g2(j), 6)
  print *, '[', f4(2) // f4(3), ']'
  if (f4(2) // f4(3) /= 'ababc') bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a)', 'FAIL'
  end if
contains
  subroutine show(c, n)
    character(*) :: c
    integer :: n
    print *, len(c), n, '[', c, ']'
    if (len(c) /= n) bad = bad + 1
  end subroutine
  function f4(i)
    integer :: i
    character(len=i), pointer :: f4
    allocate(f4)
    f4 = 'abcdefgh'
  end function
  function g2(i)
    integer :: i
    character(len=2*i), pointer :: g2
    allocate(g2)
    g2 = '0123456789'
  end function
  function f(p, n, m)
    integer :: p(:)
    integer :: n, m
    integer, pointer :: f(:)
    allocate(f(n))
    f = m + size(p) - size(p)
  end function
  function g(p, m)
    integer :: p(:)
    integer :: m
    integer, pointer :: g(:)
    allocate(g(size(p)))
    g = p * m
  end function
end program
