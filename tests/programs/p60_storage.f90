! Storage of variables: the main program's arrays (one of 128 MB), SAVE
! and DATA variables, a local array above 64 KB in a procedure that cannot
! recurse (called twice, and from another such procedure), and the locals
! and automatic arrays of recursive procedures, which every activation
! keeps for itself.
module storage_checks
  implicit none
  integer :: failures = 0
contains
  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(*), intent(in) :: what
    if (.not. ok) then
      failures = failures + 1
      print *, 'FAIL: ', what
    end if
  end subroutine

  ! A large local array (160 KB) of a procedure that does not recurse.
  function spread_sum(n, x) result(s)
    integer, intent(in) :: n
    real(8), intent(in) :: x
    real(8) :: s
    real(8) :: work(20000)
    integer :: i
    do i = 1, 20000
      work(i) = x * mod(i, n)
    end do
    s = sum(work)
  end function

  ! Two large locals of two procedures, one calling the other while its
  ! own array is live.
  subroutine outer(total)
    real(8), intent(out) :: total
    integer :: keep(30000)
    integer :: i
    keep = (/ (i, i = 1, 30000) /)
    total = spread_sum(3, 1.0d0)
    do i = 1, 30000
      if (keep(i) /= i) total = -1
    end do
  end subroutine

  integer function counter()
    integer, save :: calls = 0
    integer :: seed
    data seed /100/
    calls = calls + 1
    seed = seed + 1
    counter = calls * 1000 + seed
  end function

  ! Every activation has its own automatic array.
  recursive subroutine deep(depth, limit, total)
    integer, intent(in) :: depth, limit
    integer, intent(inout) :: total
    integer :: mine(depth)
    mine = depth
    if (depth < limit) call deep(depth + 1, limit, total)
    total = total + sum(mine) / depth
    if (any(mine /= depth)) total = -1000000
  end subroutine

  ! A large constant-size local of a recursive function stays per call.
  recursive integer function layers(d) result(r)
    integer, intent(in) :: d
    integer :: big(20000)
    big = d
    r = 0
    if (d > 1) r = layers(d - 1)
    if (all(big == d)) r = r + d
  end function
end module

program p60_storage
  use storage_checks
  implicit none
  real(8) :: a(4000, 4000)
  integer :: small(10), total, i, j
  real(8) :: s1, s2, t
  data small /10*7/

  do j = 1, 4000, 999
    do i = 1, 4000, 997
      a(i, j) = i + 0.5d0 * j
    end do
  end do
  a(4000, 4000) = 2.0d0
  call check(a(998, 1000) == 998 + 500.0d0, 'main-program array element')
  call check(a(4000, 4000) == 2.0d0, 'last element of the 128 MB array')
  call check(all(small == 7), 'DATA in the main program')

  s1 = spread_sum(7, 2.0d0)
  s2 = spread_sum(5, 1.0d0)
  call check(s1 == 119996.0d0, 'large local, first call')
  call check(s2 == 40000.0d0, 'large local, second call')
  call outer(t)
  call check(t == 20001.0d0, 'two large locals live together')

  call check(counter() == 1101, 'SAVE and DATA, first call')
  call check(counter() == 2102, 'SAVE and DATA, second call')

  total = 0
  call deep(1, 1000, total)
  call check(total == 1000 * 1001 / 2, 'automatic arrays of 1000 recursive calls')
  call check(layers(6) == 21, 'large local of a recursive function')

  call inner()
  if (failures == 0) print '(a)', 'OK'
contains
  subroutine inner()
    a(1, 1) = 42.0d0
    call check(a(1, 1) == 42.0d0, 'host array from an internal procedure')
  end subroutine
end program
