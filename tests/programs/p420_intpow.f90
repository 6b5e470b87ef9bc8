! Integer powers with a constant exponent against the binary powering of
! the run-time routine (the result collects x, x**2, x**4, ... of the set
! bits of the exponent, lowest first): equal to the bit.  Values that round
! are compared for the exponents 1-4, whose products any order forms
! alike; exact values for every exponent to 16.  The base is evaluated
! once.
module powref
  implicit none
  integer :: bad = 0, calls = 0
contains
  real(8) function ref8(x, n)
    real(8), intent(in) :: x
    integer, intent(in) :: n
    real(8) :: r, p
    integer :: m
    r = 1d0; p = x; m = n
    do while (m /= 0)
      if (mod(m, 2) == 1) r = r * p
      m = m / 2
      if (m /= 0) p = p * p
    end do
    ref8 = r
  end function
  real function ref4(x, n)
    real, intent(in) :: x
    integer, intent(in) :: n
    real :: r, p
    integer :: m
    r = 1.0; p = x; m = n
    do while (m /= 0)
      if (mod(m, 2) == 1) r = r * p
      m = m / 2
      if (m /= 0) p = p * p
    end do
    ref4 = r
  end function
  subroutine chk8(what, x, n, got)
    character(*), intent(in) :: what
    real(8), intent(in) :: x, got
    integer, intent(in) :: n
    if (got /= ref8(x, n) .or. sign(1d0, got) /= sign(1d0, ref8(x, n))) then
      bad = bad + 1
      print *, what, n, x, got, ref8(x, n)
    end if
  end subroutine
  subroutine chk4(what, x, n, got)
    character(*), intent(in) :: what
    real, intent(in) :: x, got
    integer, intent(in) :: n
    if (got /= ref4(x, n) .or. sign(1.0, got) /= sign(1.0, ref4(x, n))) then
      bad = bad + 1
      print *, what, n, x, got, ref4(x, n)
    end if
  end subroutine
  subroutine chki(what, got, want)
    character(*), intent(in) :: what
    integer, intent(in) :: got, want
    if (got /= want) then
      bad = bad + 1
      print *, what, got, want
    end if
  end subroutine
  real(8) function counted(x)
    real(8), intent(in) :: x
    calls = calls + 1
    counted = x
  end function
end module

program p420_intpow
  use powref
  implicit none
  real(8) :: rd(6) = (/1.1d0, -0.7d0, 3.3d-5, 1.7d100, -2.5d-200, 0.1d0/)
  real(8) :: ed(5) = (/0.5d0, -2d0, 0d0, -1d0, 3d0/)
  real :: rs(5) = (/1.1, -0.7, 3.3e-5, 1.7e20, -2.5e-20/)
  real :: es(4) = (/0.5, -2.0, 0.0, -1.0/)
  real(8) :: x, a(8), b(8)
  real :: s
  integer :: k, i4
  integer(2) :: i2
  integer(1) :: i1
  do k = 1, size(rd)
    x = rd(k)
    call chk8('r8', x, 1, x**1)
    call chk8('r8', x, 2, x**2)
    call chk8('r8', x, 3, x**3)
    call chk8('r8', x, 4, x**4)
  end do
  do k = 1, size(rs)
    s = rs(k)
    call chk4('r4', s, 1, s**1)
    call chk4('r4', s, 2, s**2)
    call chk4('r4', s, 3, s**3)
    call chk4('r4', s, 4, s**4)
  end do
  do k = 1, size(ed)
    x = ed(k)
    call chk8('e8', x, 5, x**5)
    call chk8('e8', x, 6, x**6)
    call chk8('e8', x, 7, x**7)
    call chk8('e8', x, 8, x**8)
    call chk8('e8', x, 9, x**9)
    call chk8('e8', x, 10, x**10)
    call chk8('e8', x, 11, x**11)
    call chk8('e8', x, 12, x**12)
    call chk8('e8', x, 13, x**13)
    call chk8('e8', x, 14, x**14)
    call chk8('e8', x, 15, x**15)
    call chk8('e8', x, 16, x**16)
    call chk8('e8', x, 17, x**17)
  end do
  do k = 1, size(es)
    s = es(k)
    call chk4('e4', s, 5, s**5)
    call chk4('e4', s, 7, s**7)
    call chk4('e4', s, 11, s**11)
    call chk4('e4', s, 15, s**15)
    call chk4('e4', s, 16, s**16)
  end do
  ! The sign of zero: (-0)**3 is -0, (-0)**2 is +0.
  x = -0d0
  print *, 'zero', sign(1d0, x**3), sign(1d0, x**2)
  ! Integers (none overflows here); INTEGER*2 and *1 bases too.
  i4 = -3
  call chki('i4', i4**13, -1594323)
  call chki('i4', i4**16, 43046721)
  call chki('i4', (i4 + 1)**7, -128)
  i2 = 3
  call chki('i2', int(i2**9), 19683)
  i1 = -5
  call chki('i1', int(i1**3), -125)
  ! A base with an effect is evaluated once.
  x = counted(1.5d0)**3 + counted(2d0)**7
  print *, 'calls', calls, x
  ! Elementwise in a loop and in array syntax.
  do k = 1, 8
    b(k) = 0.25d0 * k - 1d0
  end do
  a = b**3
  do k = 1, 8
    call chk8('array', b(k), 3, a(k))
  end do
  a = 0
  do k = 1, 8
    a(k) = a(k) + b(k)**2
  end do
  do k = 1, 8
    call chk8('loop', b(k), 2, a(k))
  end do
  print *, 'mismatches', bad
  if (bad == 0) print '(a)', 'OK'
end program
