! Module procedures inlined at link time: a function called by another
! procedure of its module and by the main program, a subroutine whose
! body calls the module's other procedures; a procedure that updates
! module data keeps its call.
module geom
  implicit none
contains
  integer function sq(k)
    integer k
    sq = k * k
  end function
  integer function sumsq(a, b)
    integer a, b
    sumsq = sq(a) + sq(b)
  end function
  subroutine acc(s, k)
    integer s, k
    s = s + sumsq(k, k + 1)
  end subroutine
end module
module store
  integer :: total = 0
contains
  subroutine add(k)
    integer k
    total = total + k
  end subroutine
end module
program inline_module_procs
  use geom
  use store
  integer i, s
  s = 0
  do i = 1, 10
    call acc(s, i)
    call add(i)
  end do
  print *, s, sq(7), total
  if (s /= 890 .or. total /= 55) print *, 'wrong'
  print '(a)', 'OK'
end program
