! OPTIONAL dummy arguments passed on to the optional arguments of
! intrinsic functions: an absent one counts as not given (BACK of SCAN,
! INDEX and VERIFY, DIM of SIZE, MASK of SUM, PRODUCT and MAXVAL, the
! third and later arguments of MAX and MIN), by position and by keyword,
! in assignments, IF and ELSE IF conditions, DO WHILE conditions, output
! lists, inside another intrinsic and from an internal procedure.
module m606
  implicit none
contains
  integer function search(str, set, back)
    character(*), intent(in) :: str, set
    logical, optional, intent(in) :: back
    search = 100 * scan(str, set, back) + 10 * index(str, set, back=back) + verify(str, set, back)
  end function search

  integer function short_back(str, set, back)
    character(*), intent(in) :: str, set
    logical(1), optional, intent(in) :: back
    short_back = scan(str, set, back)
  end function short_back

  integer function extent(a, dim)
    integer, intent(in) :: a(:, :)
    integer, optional, intent(in) :: dim
    extent = size(a, dim)
  end function extent

  integer function biggest(a1, a2, a3, a4)
    integer, intent(in) :: a1, a2
    integer, optional, intent(in) :: a3, a4
    biggest = max(a1, a2, a3, a4)
  end function biggest

  real function smallest(a1, a2, a3, a4)
    real, intent(in) :: a1, a2
    real, optional, intent(in) :: a3, a4
    smallest = min(a1, a2, a4, a3)
  end function smallest

  integer function reduce3(a, m)
    integer, intent(in) :: a(:)
    logical, optional, intent(in) :: m(:)
    reduce3 = 10000 * sum(a, mask=m) + 100 * product(a, mask=m) + maxval(a, mask=m)
  end function reduce3

  integer function flow(str, set, back)
    character(*), intent(in) :: str, set
    logical, optional, intent(in) :: back
    integer :: k
    k = 0
    do while (k < len(str) .and. scan(str, set, back) > k)
      k = k + 1
    end do
    if (verify(str, set, back) == 0) then
      flow = -1
    else if (index(str, set, back) == 1) then
      flow = 1000 + k
    else
      flow = max(k, min(index(str, set, back), 50))
    end if
  end function flow

  integer function hosted(str, back)
    character(*), intent(in) :: str
    logical, optional, intent(in) :: back
    hosted = inner()
  contains
    integer function inner()
      inner = scan(str, 'ab', back)
    end function inner
  end function hosted

  subroutine show(str, set, back)
    character(*), intent(in) :: str, set
    logical, optional, intent(in) :: back
    print *, 'show', scan(str, set, back), index(str, set, back)
  end subroutine show
end module m606

program p606
  use m606
  implicit none
  integer :: a(3, 4), nbad
  logical(1) :: yes1
  nbad = 0
  a = 1
  yes1 = .true.
  call check('search', search('abcabc', 'b'), search('abcabc', 'b', .true.), 221, 556)
  call check('short_back', short_back('abcabc', 'c'), short_back('abcabc', 'c', yes1), 3, 6)
  call check('extent', extent(a), extent(a, 2), 12, 4)
  call check('biggest', biggest(1, 2), biggest(1, 2, 5), 2, 5)
  call check('biggest4', biggest(1, 2, a4=9), biggest(8, 2, 5, 7), 9, 8)
  call check('smallest', nint(10 * smallest(3.0, 2.0)), nint(10 * smallest(3.0, 2.0, 1.5, 0.5)), 20, 5)
  call check('smallest3', nint(10 * smallest(3.0, 2.0, a4=-1.0)), nint(10 * smallest(3.0, 2.0, 2.5)), -10, 20)
  call check('reduce3', reduce3((/1, 2, 3/)), reduce3((/1, 2, 3/), (/.true., .false., .true./)), 60603, 40303)
  call check('flow', flow('xxab', 'ab'), flow('abab', 'ab', .true.), 3, -1)
  call check('flow2', flow('aqa', 'a'), flow('bqa', 'qa', .true.), 1001, 3)
  call check('hosted', hosted('xxbxa'), hosted('xxbxa', .true.), 3, 5)
  call show('abcabc', 'c')
  call show('abcabc', 'c', .true.)
  if (nbad == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAILED', nbad
  end if
contains
  subroutine check(what, absent, given, want_absent, want_given)
    character(*), intent(in) :: what
    integer, intent(in) :: absent, given, want_absent, want_given
    print *, what, absent, given
    if (absent /= want_absent .or. given /= want_given) nbad = nbad + 1
  end subroutine check
end program p606
