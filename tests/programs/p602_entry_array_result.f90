! Array-valued functions with ENTRY statements: the result, one variable
! under every entry's name, is defined through either name and the
! function is called by either, with results of one and two dimensions,
! of several types and with arguments.
function f4()
  integer, dimension(4) :: f4, e4
entry e4()
  e4 = (/1, 2, 3, 4/)
end function f4

function g3(k)
  real, dimension(3) :: g3, h3
  integer :: k
  g3 = real(k)
  return
entry h3(k)
  h3 = (/ (real(k * i), i = 1, 3) /)
end function g3

function m22(a)
  integer :: a
  integer, dimension(2, 2) :: m22, n22
  m22 = a
  m22(2, 1) = -a
  return
entry n22(a)
  n22 = reshape((/a, 2 * a, 3 * a, 4 * a/), (/2, 2/))
end function m22

function d2(x, y)
  double precision :: x, y
  double precision, dimension(2) :: d2, s2
  d2(1) = x + y
  d2(2) = x - y
  return
entry s2(y, x)
  s2 = (/ x * y, x / y /)
end function d2

program p602
  implicit none
  interface
    function f4()
      integer, dimension(4) :: f4
    end function
    function e4()
      integer, dimension(4) :: e4
    end function
    function g3(k)
      real, dimension(3) :: g3
      integer :: k
    end function
    function h3(k)
      real, dimension(3) :: h3
      integer :: k
    end function
    function m22(a)
      integer :: a
      integer, dimension(2, 2) :: m22
    end function
    function n22(a)
      integer :: a
      integer, dimension(2, 2) :: n22
    end function
    function d2(x, y)
      double precision :: x, y
      double precision, dimension(2) :: d2
    end function
    function s2(y, x)
      double precision :: x, y
      double precision, dimension(2) :: s2
    end function
  end interface
  integer :: nbad, iv(4), im(2, 2)
  real :: rv(3)
  double precision :: dv(2)
  nbad = 0
  iv = f4()
  print *, 'f4', iv
  if (any(iv /= (/1, 2, 3, 4/))) nbad = nbad + 1
  iv = e4()
  print *, 'e4', iv
  if (any(iv /= (/1, 2, 3, 4/))) nbad = nbad + 1
  print *, 'sum f4', sum(f4())
  if (sum(f4()) /= 10) nbad = nbad + 1
  rv = g3(5)
  print *, 'g3', rv
  if (any(rv /= 5.0)) nbad = nbad + 1
  rv = h3(2)
  print *, 'h3', rv
  if (any(rv /= (/2.0, 4.0, 6.0/))) nbad = nbad + 1
  im = m22(3)
  print *, 'm22', im
  if (any(im /= reshape((/3, -3, 3, 3/), (/2, 2/)))) nbad = nbad + 1
  im = n22(2)
  print *, 'n22', im
  if (any(im /= reshape((/2, 4, 6, 8/), (/2, 2/)))) nbad = nbad + 1
  dv = d2(3d0, 1d0)
  print *, 'd2', dv
  if (any(dv /= (/4d0, 2d0/))) nbad = nbad + 1
  dv = s2(2d0, 8d0)
  print *, 's2', dv
  if (any(dv /= (/16d0, 4d0/))) nbad = nbad + 1
  if (nbad == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAILED', nbad
  end if
end program p602
