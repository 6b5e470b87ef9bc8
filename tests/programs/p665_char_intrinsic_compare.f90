! REPEAT, ADJUSTL and ADJUSTR results compared with other strings: of
! an assumed-length dummy, with a count known only at run time, on
! either side of each relational operator, in IF, in an array
! comparison and inside a logical expression.
program p665
  implicit none
  integer :: bad
  bad = 0
  call check(2, 'ab', '  xy')
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
contains
  subroutine check(j, s, p)
    integer, intent(in) :: j
    character(len=*), intent(in) :: s, p
    character(len=4) :: c(3)
    logical :: got(10), want(10)
    integer :: i
    c = (/ 'abab', 'abba', 'abab' /)
    got(1) = repeat(s, j) == 'abab'
    got(2) = 'abab' /= repeat(s, j)
    got(3) = repeat(s, j) < 'abac'
    got(4) = repeat(s, j + 1) >= repeat(s, j)
    got(5) = adjustl(p) == 'xy'
    got(6) = adjustr(p // '  ') == '    xy'
    got(7) = adjustr(p) > adjustl(p)
    got(8) = repeat(s, 2) .le. 'abab' .and. repeat('ba', j) .gt. repeat(s, j)
    got(9) = all(c /= repeat(s, j) .eqv. (/ .false., .true., .false. /))
    got(10) = .false.
    if (repeat(s, j - 2) == '') got(10) = .true.
    want = (/ .true., .false., .true., .true., .true., .true., .false., .true., .true., .true. /)
    write (*, '(10l2)') got
    do i = 1, 10
      if (got(i) .neqv. want(i)) bad = bad + 1
    end do
    select case (adjustl(p))
    case ('xy')
      print '(a)', 'case xy'
    case default
      print '(a)', 'case default'
      bad = bad + 1
    end select
  end subroutine check
end program p665
