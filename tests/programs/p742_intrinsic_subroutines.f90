! The intrinsic subroutines and an intrinsic passed as an actual argument,
! in a program built with the whole-program step: their results (those
! that do not depend on the clock or the generator) are checked.
program intrinsic_subroutines
  integer :: c, cr, cm, v(8), n, i, j, k
  integer, allocatable :: seed(:)
  real :: x(5), y(5)
  character(8) :: d
  character(10) :: t
  intrinsic iabs, isign
  call system_clock(c, cr, cm)
  call date_and_time(date=d, time=t, values=v)
  call random_seed(size=n)
  allocate(seed(n))
  seed = 7
  call random_seed(put=seed)
  call random_number(x)
  call random_seed(put=seed)
  call random_number(y)
  i = 13
  j = 0
  call mvbits(i, 0, 3, j, 2)
  k = apply(iabs, -3) + 10 * apply2(isign, 4, -1)
  print *, j, k
  print *, all(x == y), all(x >= 0.0 .and. x < 1.0), cr > 0, v(1) > 2000, len_trim(d)
  if (j == 20 .and. k == -37 .and. all(x == y) .and. cr > 0 .and. v(1) > 2000 .and. len_trim(d) == 8) &
    print '(a)', 'OK'
contains
  integer function apply(f, i)
    integer, external :: f
    integer :: i
    apply = f(i)
  end function
  integer function apply2(f, i, j)
    integer, external :: f
    integer :: i, j
    apply2 = f(i, j)
  end function
end program
