! Z-code edge cases: zero-sized arrays given empty constructors as their
! values, and an array constructor of nested implied DO loops whose inner
! bound is the outer variable, as the last statement of a subroutine (the
! constructor's temporary is released right before the return), and an
! interface to an array-valued and a character function that nothing
! calls, and one to a function whose result's size is known only at run
! time.
program zcode_edges
  implicit none
  interface
    function unused_array(y)
      real y(10), unused_array(10)
    end function unused_array
    function unused_text(n)
      integer n
      character(len=5) unused_text
    end function unused_text
    function ramp(n)
      integer n
      real ramp(n)
    end function ramp
  end interface
  real :: r(5)
  integer :: k
  integer, parameter :: w(0) = (/ (k, k = 1, 0) /)
  real :: u(0) = (/ (1.5, k = 1, 0) /)
  integer :: v(10), bad
  bad = 0
  print '(a, 2i3)', 'sizes:', size(w), size(u)
  if (size(w) /= 0 .or. size(u) /= 0) bad = bad + 1
  v = 0
  call tri(v, 4)
  print '(a, 10i3)', 'tri:', v
  if (any(v /= (/ 1, 1, 2, 1, 2, 3, 1, 2, 3, 4 /))) bad = bad + 1
  r = 0.0
  r(2:4) = ramp(3)
  print '(a, 5f5.1)', 'ramp:', r
  if (any(r /= (/ 0.0, 1.0, 2.0, 3.0, 0.0 /))) bad = bad + 1
  if (bad == 0) print '(a)', 'OK'
end program zcode_edges

function ramp(n)
  integer n, i
  real ramp(n)
  ramp = (/ (real(i), i = 1, n) /)
end function ramp

subroutine tri(v, n)
  integer :: n, i, j, v(n * (n + 1) / 2)
  v = (/ ((j, j = 1, i), i = 1, n) /)
end subroutine
