! Automatic arrays larger than the stack (16 MB and more under an 8 MB
! stack) beside small ones, in a loop, with an early RETURN and in
! recursion: each activation has its own storage and gives it back.
module p382m
contains
  recursive function depth(k, n) result(t)
    integer, intent(in) :: k, n
    real(8) :: t
    real(8) :: w(n)
    w = k
    if (k == 0) then
      t = sum(w)
      return
    end if
    t = depth(k - 1, n) + w(n)
  end function
end module

subroutine fill(n, early, total)
  integer, intent(in) :: n
  logical, intent(in) :: early
  real(8), intent(out) :: total
  real(8) :: a(n), small(10)
  integer :: i
  small = 1
  do i = 1, n
    a(i) = i
  end do
  total = sum(small)
  if (early) return
  total = total + a(n) + a(1)
end subroutine

program p382_big_automatic
  use p382m
  real(8) :: t
  integer :: k
  do k = 1, 3
    call fill(2000000 * k, .false., t)
    print '(f14.1)', t
  end do
  call fill(3000000, .true., t)
  print '(f14.1)', t
  call fill(5, .false., t)
  print '(f14.1)', t
  print '(f14.1)', depth(3, 1500000)
  print '(a)', 'OK'
end program
