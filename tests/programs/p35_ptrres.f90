! Pointer-valued function results whose function also takes arguments
! (an assumed-shape array among them): the caller and the function must
! agree on where each argument and its descriptor go.
program p35_ptrres
  implicit none
  integer :: src(5)
  integer, pointer :: k(:), q(:)
  integer :: v(3), bad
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
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a)', 'FAIL'
  end if
contains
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
