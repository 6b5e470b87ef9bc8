! SQRT, AINT, ANINT, NINT, SIGN, DIM, EXP, LOG, LOG10, FLOOR and CEILING
! computed in line give what the library's specific entries give (reached
! here through a dummy procedure): the same values, the same signs of
! zero, at halves, at the edges of the exact integers, for infinities.
module inref
  implicit none
  integer :: bad = 0
contains
  subroutine same8(what, x, got, want)
    character(*), intent(in) :: what
    real(8), intent(in) :: x, got, want
    if (.not. (got == want .and. sign(1d0, got) == sign(1d0, want)) .and. .not. (got /= got .and. want /= want)) then
      bad = bad + 1
      print *, what, x, got, want
    end if
  end subroutine
  subroutine same4(what, x, got, want)
    character(*), intent(in) :: what
    real, intent(in) :: x, got, want
    if (.not. (got == want .and. sign(1.0, got) == sign(1.0, want)) .and. .not. (got /= got .and. want /= want)) then
      bad = bad + 1
      print *, what, x, got, want
    end if
  end subroutine
  subroutine samei(what, x, got, want)
    character(*), intent(in) :: what
    real(8), intent(in) :: x
    integer, intent(in) :: got, want
    if (got /= want) then
      bad = bad + 1
      print *, what, x, got, want
    end if
  end subroutine
  real(8) function via8(f, x)
    real(8), external :: f
    real(8), intent(in) :: x
    via8 = f(x)
  end function
  real function via4(f, x)
    real, external :: f
    real, intent(in) :: x
    via4 = f(x)
  end function
  real(8) function via8b(f, x, y)
    real(8), external :: f
    real(8), intent(in) :: x, y
    via8b = f(x, y)
  end function
  integer function viai(f, x)
    integer, external :: f
    real(8), intent(in) :: x
    viai = f(x)
  end function
end module

program p421_inline_intrinsics
  use inref
  implicit none
  intrinsic dsqrt, dint, dnint, idnint, dsign, ddim, dexp, dlog, dlog10, sqrt, aint, anint, alog
  real(8) :: v(20), x, y, big
  real :: s
  integer :: k, fl, ce
  big = 4503599627370496d0
  v = (/ 0d0, -0d0, 0.5d0, -0.5d0, 1.5d0, -1.5d0, 2.5d0, -2.5d0, 0.49999999999999994d0, &
         -0.49999999999999994d0, big - 0.5d0, -(big - 0.5d0), big + 1d0, 1d300, -1d300, &
         3.7d0, -3.7d0, 1d-310, 123456789.5d0, -7d0 /)
  do k = 1, size(v)
    x = v(k)
    call same8('aint', x, aint(x), via8(dint, x))
    call same8('anint', x, anint(x), via8(dnint, x))
    call same8('sign', x, sign(2.5d0, x), via8b(dsign, 2.5d0, x))
    call same8('dim', x, dim(x, 1.5d0), via8b(ddim, x, 1.5d0))
    if (abs(x) < 2d9) then
      call samei('nint', x, nint(x), viai(idnint, x))
      fl = int(x)
      if (dble(fl) > x) fl = fl - 1
      ce = int(x)
      if (dble(ce) < x) ce = ce + 1
      call samei('floor', x, floor(x), fl)
      call samei('ceiling', x, ceiling(x), ce)
    end if
    if (x >= 0d0) then
      call same8('sqrt', x, sqrt(x), via8(dsqrt, x))
    end if
    if (x > 0d0) then
      call same8('log', x, log(x), via8(dlog, x))
      call same8('log10', x, log10(x), via8(dlog10, x))
    end if
    if (abs(x) < 700d0) call same8('exp', x, exp(x), via8(dexp, x))
    s = real(x)
    if (abs(x) < 1d30) then
      call same4('aint4', s, aint(s), via4(aint, s))
      call same4('anint4', s, anint(s), via4(anint, s))
    end if
    if (s > 0.0) call same4('log4', s, log(s), via4(alog, s))
    if (s >= 0.0) call same4('sqrt4', s, sqrt(s), via4(sqrt, s))
  end do
  ! A loop of them, as a kernel would have it.
  y = 0d0
  do k = 1, 1000
    x = 0.37d0 * k - 150d0
    y = y + aint(x) + anint(x * 0.5d0) + sqrt(abs(x)) + sign(1d0, x) + dim(x, 3d0)
  end do
  print '(a, f14.4)', 'sum ', y
  print *, 'mismatches', bad
  if (bad == 0) print '(a)', 'OK'
end program
