! Structure constructors whose component values are function results:
! a function returning a structure, two of them in one constructor,
! a nested constructor, a module function, a constructor passed as an
! actual argument and one inside an array constructor.
module p667_dates
  implicit none
  type date
    integer :: day, month
  end type
  type stamp
    type(date) :: made, used
    integer :: count
  end type
contains
  function on(d, m)
    integer, intent(in) :: d, m
    type(date) :: on
    on%day = d
    on%month = m
  end function on
  integer function total(s)
    type(stamp), intent(in) :: s
    total = s%made%day + s%made%month * 100 + s%used%day * 10000 + s%count
  end function total
end module p667_dates

program p667
  use p667_dates
  implicit none
  type holder
    type(date) :: d
  end type
  type(holder) :: h, hs(2)
  type(stamp) :: s
  integer :: bad
  bad = 0
  h = holder(next(2))
  print *, h%d%day, h%d%month
  if (h%d%day /= 3 .or. h%d%month /= 4) bad = bad + 1
  s = stamp(on(5, 6), next(7), 9)
  print *, s%made, s%used, s%count
  if (s%made%day /= 5 .or. s%used%month /= 9 .or. s%count /= 9) bad = bad + 1
  s = stamp(on(1, 2), date(3, 4), total(stamp(next(1), on(1, 1), 1)))
  print *, s%made, s%used, s%count
  if (s%count /= 10303) bad = bad + 1
  print *, total(stamp(on(1, 2), next(0), 3))
  if (total(stamp(on(1, 2), next(0), 3)) /= 10204) bad = bad + 1
  hs = (/ holder(on(8, 9)), holder(next(10)) /)
  print *, hs(1)%d, hs(2)%d
  if (hs(2)%d%day /= 11 .or. hs(1)%d%month /= 9) bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
contains
  function next(i)
    integer, intent(in) :: i
    type(date) :: next
    next = date(i + 1, i + 2)
  end function next
end program p667
