! Declarations and specification statements of Fortran 90.
! units: declarations shared_init
subroutine declarations(a, b, c, n, m, f, s)
  implicit none
  integer, intent(in) :: n
  integer, intent(inout) :: m
  real, intent(in out) :: a(n, *)
  real, dimension(:), intent(out) :: b
  real :: c(0:, :)
  optional :: m
  intent(in) :: s
  character(len=*) :: s
  interface
    real function f(x)
      real, intent(in) :: x
    end function f
  end interface
  integer(kind=4) :: i4 = 1_4
  integer(2) :: i2
  real(kind(1.0d0)) :: r8
  double precision :: d = 1.5d0
  complex(kind=4), dimension(2) :: cz
  logical(4) :: flag = .true._4
  character(len=10, kind=1) :: name = 'x'
  character(5) :: short
  character :: one*3, two(4)*2
  character(len=n) :: automatic_string
  real :: automatic_array(n, n)
  real, allocatable, dimension(:, :) :: alloc
  real, pointer :: ptr(:) , ptr2
  real, target :: tgt(10)
  real, save :: kept
  integer, external :: extfun
  real, intrinsic :: sqrt
  integer, parameter :: primes(5) = (/ 2, 3, 5, 7, 11 /)
  integer :: k, masks
  allocatable :: extra(:)
  real :: extra
  pointer :: pp
  real :: pp(:)
  target :: tt
  real :: tt(3)
  dimension :: dd(2, 2)
  real :: dd
  save :: k
  data masks /b'1010'/, i2 / o'17' /, kept / 0.0 /
  data (tt(k), k = 1, 3) / 3 * 1.0 /
  equivalence (r8, cz(1))
  type pair
    sequence
    integer :: first, second
  end type pair
  type(pair) :: pairs(3), onepair
  common /shared/ onepair
  namelist /nl/ n, m
  onepair = pair(1, 2)
  pairs(2)%first = onepair%second
  i4 = extfun(i2) + primes(3)
  b = sqrt(a(1:size(b), 1))
  automatic_string = s // name(1:2)
  automatic_array = c(0, 1)
  if (present(m)) m = ieor(m, masks)
  short = name(2:)
  one = 'abc'
  two = 'de'
  ptr2 = f(1.0)
end subroutine declarations

block data shared_init
  implicit none
  integer :: first, second
  common /shared2/ first, second
  data first, second / 1, -2 /
end block data shared_init
