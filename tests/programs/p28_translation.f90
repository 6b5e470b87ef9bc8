! Forms that the translation into HIL and Z-code and the back end once
! refused or failed on: a zero-length constant actual argument, statement
! functions whose type differs from their context's, ASSOCIATED of two
! pointers, CHARACTER(*) array pointer dummies, derived-type function
! results outside assignments, an array function declared in a module's
! interface block, specific intrinsics passed as actual arguments, a
! format built by concatenation, CHARACTER statement functions passed by
! address, a triangular constructor into an automatic array, scalar
! pointer function results used as values and as actual arguments,
! reductions of arrays with an empty first dimension.
module p28types
  type pt
    integer :: a, b
  end type
  integer, save :: nres = 2
contains
  function mkpt(i)
    integer i
    type(pt) :: mkpt
    mkpt = pt(i, 2 * i)
  end function
  subroutine showpt(x)
    type(pt) :: x
    print *, 'showpt', x%a, x%b
  end subroutine
end module

module p28iface
  interface
    function ramp()
      use p28types, only: nres
      real :: ramp(1:nres)
    end function
    function extpt(i)
      use p28types
      integer i
      type(pt) :: extpt
    end function
  end interface
end module

program p28
  call zero_length
  call stmt_functions
  call assoc
  call char_pointers
  call derived_results
  call passed_intrinsics
  call run_time_formats
  call triangle(3)
  call pointer_results
  call empty_arrays
  print '(a)', 'OK'
end program p28

subroutine zero_length
  call lens('a', '')
  call lens('', 'bc')
contains
  subroutine lens(a, b)
    character(*) a, b
    print *, 'lens', len(a), len(b), '[' // a // b // ']'
  end subroutine
end subroutine

subroutine stmt_functions
  real r(3), x, y, r1, r2, f, sf, w
  integer ifs, i, j, k, m, kf
  complex sc
  ifs(i, j) = r(i) + iabs(j)
  f(y) = y * 2.0
  kf(y) = y * 1.5
  sf(i, j, k, m, r1, r2) = i ** (-(j + (r1 - k))) - (m / r2)
  r = (/ 1.0, 2.5, 3.0 /)
  x = 10.0 - ifs(2, 3)
  print *, 'ifs', x, ifs(2, -3) * 0.5
  sc = (4.0, 2.0)
  sc = sc / f(1.0)
  print *, 'f', sc
  w = 1.0 + kf(1.0)
  print *, 'kf', w, kf(3.0) / 2
  print *, 'sf', sf(2, 1, 3, 7, 4.0, 2.0) - 1, 5 - int(sf(2, 1, 3, 7, 4.0, 2.0))
end subroutine

subroutine assoc
  type node
    integer, pointer :: v
  end type
  integer, pointer :: p, q, pa(:), qa(:)
  integer, target :: a, b(6)
  type(node) :: n1, n2
  p => a
  q => a
  print *, 'assoc', associated(p, q)
  nullify(q)
  print *, 'assoc', associated(p, q), associated(q, p)
  pa => b(1:6:2)
  qa => b(1:6:2)
  print *, 'assoc', associated(pa, qa), associated(pa, b(1:6:2)), associated(pa, b)
  qa => b
  print *, 'assoc', associated(pa, qa)
  n1%v => a
  n2%v => a
  print *, 'assoc', associated(n1%v, n2%v), associated(n1%v, p)
end subroutine

subroutine char_pointers
  character(3), pointer :: c(:)
  character(5), target :: b(4)
  character(5), pointer :: p(:)
  call grow(c)
  print *, 'grow', size(c), len(c), c
  b = 'hello'
  p => b(2:3)
  call look(p)
contains
  subroutine grow(c)
    character(*), pointer :: c(:)
    print *, 'grow', len(c)
    allocate(c(2))
    print *, 'grow', len(c), size(c)
    c = 'ab'
    c(2) = 'xyz1'
  end subroutine
  subroutine look(q)
    character(*), pointer :: q(:)
    print *, 'look', len(q), size(q), q(2)(2:4)
  end subroutine
end subroutine

subroutine derived_results
  use p28types
  use p28iface
  real :: b(3)
  type(pt) :: y
  print *, 'mkpt', mkpt(3)
  call showpt(mkpt(4))
  print *, 'extpt', extpt(5)
  y = extpt(6)
  print *, 'extpt', y%a, y%b
  nres = 3
  b = ramp()
  print *, 'ramp', b
end subroutine

function ramp()
  use p28types, only: nres
  real :: ramp(1:nres)
  integer i
  ramp = (/ (real(i), i = 1, nres) /)
end function

function extpt(i)
  use p28types
  integer i
  type(pt) :: extpt
  extpt = pt(i, -i)
end function

subroutine passed_intrinsics
  intrinsic iabs, abs, dabs, cabs, aimag, conjg, dprod, mod, len
  integer ki, kii, kc
  real fr, fz, frr
  double precision fd, fdd
  complex fzz
  external ki, kii, kc, fr, fz, frr, fd, fdd, fzz
  print *, 'pass', ki(iabs, -7), kii(mod, 17, 5), kc(len, 'abcd')
  print *, 'pass', fr(abs, -2.5), fz(cabs, (3.0, 4.0)), fz(aimag, (1.0, -6.0))
  print *, 'pass', fd(dabs, -1.25d0), fdd(dprod, 1.5, 3.0)
  print *, 'pass', fzz(conjg, (1.0, 2.0))
end subroutine
integer function ki(g, i)
  integer g, i
  external g
  ki = g(i)
end
integer function kii(g, i, j)
  integer g, i, j
  external g
  kii = g(i, j)
end
integer function kc(g, c)
  integer g
  character(*) c
  external g
  kc = g(c)
end
real function fr(g, x)
  real g, x
  external g
  fr = g(x)
end
real function fz(g, z)
  real g
  complex z
  external g
  fz = g(z)
end
double precision function fd(g, x)
  double precision g, x
  external g
  fd = g(x)
end
double precision function fdd(g, x, y)
  double precision g
  real x, y
  external g
  fdd = g(x, y)
end
complex function fzz(g, z)
  complex g, z
  external g
  fzz = g(z)
end

subroutine run_time_formats
  character(4) :: a, line*10, lit*1, c3*3
  integer :: j, u, i, k
  lit(i) = line(i:i)
  c3(i) = line(i:i+2)
  u = 6
  j = 5
  a = 'i5'
  write (u, '(1x,' // a // ')') j
  write (u, '(1x,a,' // a(1:2) // ',' // trim(a) // ')') 'fmt', j, j + 1
  line = 'PZ0R1'
  do i = 1, 5
    k = index('RE', lit(i))
    print *, 'lit', i, k, lit(i), c3(i)
  end do
  call show(lit(4))
contains
  subroutine show(c)
    character(*) c
    print *, 'show', len(c), c
  end subroutine
end subroutine

subroutine triangle(n)
  integer :: n, i, j, v(n*(n+1)/2)
  v = (/ ((j, j = 1, i), i = 1, n) /)
  print *, 'triangle', v
end subroutine

subroutine pointer_results
  real, target :: x
  real :: y
  character(len = 6), target :: text
  x = 2.5
  text = 'abcdef'
  y = pf(x) + 1
  print *, 'pf', y, pf(x) * 2
  print *, 'pf', pf(x)
  call takes(pf(x), x)
  call takes_text(pc(), 6)
  print *, 'pc ', pc() // '!'
contains
  function pf(a)
    real, pointer :: pf
    real, target :: a
    pf => a
  end function
  function pc()
    character(len = 6), pointer :: pc
    pc => text
  end function
  subroutine takes(targ, v)
    real :: targ, v
    print *, 'takes', targ, targ == v
  end subroutine
  subroutine takes_text(s, n)
    character(len = *) :: s
    integer :: n
    print *, 'takes_text', len(s), n, s(2:4)
  end subroutine
end subroutine

subroutine empty_arrays
  real(8) :: empty(0, 3), square(0)
  logical :: lempty(0, 3), lsquare(0)
  square = sum(empty * empty, 2)
  lsquare = any(lempty .and. lempty, 2)
  print *, 'empty', size(square), size(lsquare), int(sum(empty)), count(lempty)
end subroutine
