! Pointer components of structures that are variables of a module, given
! their targets by ALLOCATE and pointer assignment in the units that use
! the module (the main program and an external subroutine), not in the
! module's own procedures: each descriptor gets its kind and rank from
! the unit that sets it, whatever the module's unit knew of it.
module p620_data
  implicit none
  type rec
    integer, pointer :: iv(:)
    real, pointer :: rm(:,:)
    character(len=4), pointer :: cv(:)
    real, pointer :: rs
  end type
  type(rec) :: one, many(3)
  integer, target :: pool(6) = (/ 1, 2, 3, 4, 5, 6 /)
end module p620_data

subroutine p620_fill(n)
  use p620_data
  implicit none
  integer n
  allocate(many(2)%iv(-1:n))
  many(2)%iv = 4
  allocate(one%rs)
  one%rs = 0.25
end subroutine p620_fill

integer function p620_total()
  use p620_data
  implicit none
  p620_total = sum(one%iv) + sum(many(2)%iv) + size(one%rm)
end function p620_total

program p620
  use p620_data
  implicit none
  integer, external :: p620_total
  integer :: bad
  bad = 0
  allocate(one%iv(10))
  one%iv = 5
  call check('allocate rank 1', size(one%iv) == 10 .and. sum(one%iv) == 50 .and. &
             lbound(one%iv, 1) == 1 .and. ubound(one%iv, 1) == 10)
  print *, size(one%iv), sum(one%iv), lbound(one%iv), ubound(one%iv)
  allocate(one%rm(2, 3), one%cv(2))
  one%rm = 1.5
  one%rm(2, 3) = 4.0
  one%cv = 'wxyz'
  one%cv(2)(1:1) = 'a'
  call check('allocate rank 2', all(shape(one%rm) == (/ 2, 3 /)) .and. sum(one%rm) == 11.5)
  call check('allocate character', size(one%cv) == 2 .and. one%cv(1) // one%cv(2) == 'wxyzaxyz')
  print *, shape(one%rm), sum(one%rm), ' ', one%cv
  call p620_fill(2)
  call check('in a subroutine', lbound(many(2)%iv, 1) == -1 .and. sum(many(2)%iv) == 16 .and. one%rs == 0.25)
  print *, lbound(many(2)%iv), ubound(many(2)%iv), sum(many(2)%iv), one%rs
  call check('read in a function', p620_total() == 72)
  print *, p620_total()
  call check('assumed shape', first_plus_size(one%iv) == 15)
  deallocate(one%iv)
  one%iv => pool(2:6:2)
  call check('pointer to a section', size(one%iv) == 3 .and. sum(one%iv) == 12 .and. one%iv(3) == 6)
  call check('section passed on', first_plus_size(one%iv) == 5)
  print *, size(one%iv), one%iv
  many(3)%iv => pool
  call check('element of the array', sum(many(3)%iv) == 21)
  deallocate(one%rm)
  call check('associated', .not. associated(one%rm) .and. associated(one%iv, pool(2:6:2)))
  print *, associated(one%rm), associated(one%iv)
  if (bad == 0) print '(a)', 'OK'
contains
  subroutine check(what, good)
    character(len=*) :: what
    logical :: good
    if (.not. good) then
      print *, 'wrong: ', what
      bad = bad + 1
    end if
  end subroutine check
  integer function first_plus_size(a)
    integer :: a(:)
    first_plus_size = a(1) + size(a)
  end function first_plus_size
end program p620
