! An array pointer component of the structure that a pointer component of
! an element of an array of structures points to (b(i)%left%v): whole,
! as a section, in reductions and inquiries, and passed on; its
! descriptor is in the structure pointed to, not in the element.
program p625
  implicit none
  type node
    integer :: n
    integer, pointer :: v(:)
  end type
  type holder
    integer :: k
    type(node), pointer :: left
  end type
  type(holder) :: b(3)
  integer :: bad, i
  bad = 0
  do i = 1, 3
    allocate(b(i)%left)
    b(i)%left%n = i
    allocate(b(i)%left%v(-1:i))
  end do
  b(2)%left%v = (/ 4, 5, 6, 7 /)
  b(3)%left%v = 1
  b(3)%left%v(1:2) = b(2)%left%v(0:1)
  b(1)%left%v = b(2)%left%v(-1:1) * 10
  call check('whole and sections', sum(b(2)%left%v) == 22 .and. sum(b(3)%left%v) == 14 .and. &
             all(b(1)%left%v == (/ 40, 50, 60 /)))
  print *, b(1)%left%v, b(2)%left%v, b(3)%left%v
  call check('inquiries', size(b(3)%left%v) == 5 .and. lbound(b(3)%left%v, 1) == -1 .and. &
             ubound(b(2)%left%v, 1) == 2 .and. all(shape(b(1)%left%v) == (/ 3 /)))
  print *, size(b(3)%left%v), lbound(b(3)%left%v), ubound(b(2)%left%v)
  call check('reductions', maxval(b(2)%left%v) == 7 .and. count(b(3)%left%v > 1) == 2 .and. &
             b(2)%left%v(0) + b(2)%left%n == 7)
  call check('passed on', total(b(2)%left%v) == 22 .and. total(b(1)%left%v(0:)) == 110)
  print *, maxval(b(2)%left%v), total(b(1)%left%v(0:))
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
  integer function total(a)
    integer :: a(:)
    total = sum(a)
  end function total
end program p625
