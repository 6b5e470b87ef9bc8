! Storage that INTEGER and REAL values share legally: EQUIVALENCE, a
! COMMON block laid out as REAL*8 in some procedures and as INTEGER in
! others, TRANSFER, INTEGER over two INTEGER*2s, COMPLEX over REAL,
! LOGICAL over INTEGER, and pointers to targets in a COMMON block that
! another procedure lays out with the other type.  A value stored under
! one type is read under the other right after, in loops and in
! procedures that the optimizer may inline.  Adding 2**20 to the high
! word of a REAL*8 value doubles it.
module p470m
  real(8), pointer :: pr(:)
  integer, pointer :: pk(:)
  type pair
    sequence
    real(8) :: x(2)
    integer :: k(4)
  end type
  type(pair), pointer :: pp
end module

subroutine put_real(k, v)
  integer k
  real(8) v, d(8)
  common /shared/ d
  d(k) = v
end subroutine

subroutine double_word(k)
  integer k, w(16)
  common /shared/ w
  w(2*k) = w(2*k) + 1048576
end subroutine

real(8) function get_real(k)
  integer k
  real(8) d(8)
  common /shared/ d
  get_real = d(k)
end function

integer function exponents(n)
  integer n, w(16)
  common /shared/ w
  exponents = 0
  do i = 1, n
    exponents = exponents + w(2*i) / 1048576
  end do
end function

real(8) function equiv_loop(n)
  integer n
  real(8) r(16)
  integer k(32)
  equivalence (r, k)
  j = n / 4
  r(j) = 5
  k(2*j) = k(2*j) + 1048576
  equiv_loop = r(j)
  do i = 1, n
    r(i) = i
    k(2*i) = k(2*i) + 1048576
    equiv_loop = equiv_loop + r(i)
  end do
end function

subroutine set_real(a, n)
  integer n
  real(8) a(n)
  do i = 1, n
    a(i) = i
  end do
end subroutine

subroutine point_real
  use p470m
  real(8), target :: rt(8)
  common /targets/ rt
  type(pair), target :: t
  common /seq/ t
  pr => rt
  pp => t
end subroutine

subroutine point_integer
  use p470m
  integer, target :: kt(16)
  common /targets/ kt
  pk => kt
end subroutine

real(8) function via_pointers(n)
  use p470m
  integer n
  pr(3) = 5
  pk(6) = pk(6) + 1048576
  via_pointers = pr(3)
  do i = 1, n
    pr(i) = i
    pk(2*i) = pk(2*i) + 1048576
    via_pointers = via_pointers + pr(i)
  end do
end function

subroutine double_first
  integer tw(8)
  common /seq/ tw
  tw(2) = tw(2) + 1048576
end subroutine

real(8) function via_sequence(n)
  use p470m
  integer n
  via_sequence = 0
  do i = 1, n
    pp%x(1) = i
    pp%k(i) = i
    call double_first
    via_sequence = via_sequence + pp%x(1) + pp%k(i)
  end do
end function

program p470
  integer exponents, ks(16), hi
  real(8) get_real, equiv_loop, via_pointers, via_sequence, rs(8), t1
  equivalence (rs, ks)
  integer big
  integer(2) half(2)
  equivalence (big, half)
  complex(8) z(4)
  real(8) parts(8)
  equivalence (z, parts)
  logical flags(4)
  integer fl(4)
  equivalence (flags, fl)
  real(4) x
  integer ix, words(4), nbad
  nbad = 0
  ! COMMON: REAL*8 in two procedures, INTEGER in two others.
  do i = 1, 8
    call put_real(i, dble(i))
  end do
  call double_word(3)
  t1 = get_real(3)
  hi = exponents(8)
  print *, 'common', t1, hi
  if (t1 /= 6d0 .or. hi /= 8198) nbad = nbad + 1
  ! EQUIVALENCE in a loop: the REAL value doubled through its INTEGER word.
  t1 = equiv_loop(16)
  print *, 'equivalence', t1
  if (t1 /= 282d0) nbad = nbad + 1
  ! An element of an EQUIVALENCEd REAL array passed to a REAL dummy array,
  ! its words read as INTEGERs.
  rs = 0
  call set_real(rs(3), 4)
  hi = 0
  do i = 1, 8
    hi = hi + ks(2*i) / 1048576
  end do
  print *, 'dummy', hi
  if (hi /= 4096) nbad = nbad + 1
  ! INTEGER over two INTEGER*2s.
  big = 0
  do i = 1, 3
    half(1) = half(1) + 5
    half(2) = i
    big = big + 1
  end do
  print *, 'integer2', big, half
  if (big /= 196626 .or. half(1) /= 18 .or. half(2) /= 3) nbad = nbad + 1
  ! COMPLEX over REAL.
  z = (1d0, 2d0)
  do i = 1, 4
    parts(2*i) = parts(2*i) + i
    z(i) = z(i) * 2
  end do
  print *, 'complex', z
  if (aimag(z(4)) /= 12d0 .or. real(z(1)) /= 2d0) nbad = nbad + 1
  ! LOGICAL over INTEGER.
  fl = 0
  do i = 1, 4
    flags(i) = mod(i, 2) == 0
    fl(i) = fl(i) * 10 + i
  end do
  print *, 'logical', fl
  if (fl(1) /= 1 .or. fl(2) /= 12) nbad = nbad + 1
  ! TRANSFER of scalars and of an array section.
  x = transfer(1078530011, x)
  ix = transfer(x + 1.0, ix)
  rs(1) = 3d0
  rs(2) = -0.5d0
  words = transfer(rs(1:2), words)
  print *, 'transfer', ix, words
  if (ix /= 1082427374 .or. words(2) /= 1074266112 .or. words(4) /= -1075838976) nbad = nbad + 1
  ! Pointers to a REAL and an INTEGER view of one COMMON block, and to a
  ! SEQUENCE type in a COMMON block that another procedure views as
  ! INTEGERs.
  call point_real
  call point_integer
  t1 = via_pointers(8)
  print *, 'pointers', t1
  if (t1 /= 82d0) nbad = nbad + 1
  t1 = via_sequence(4)
  print *, 'sequence', t1
  if (t1 /= 30d0) nbad = nbad + 1
  if (nbad /= 0) stop 1
  print '(a)', 'OK'
end program
