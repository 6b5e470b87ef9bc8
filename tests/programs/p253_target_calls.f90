! A local TARGET whose address reaches a module pointer (pointed at it
! here or by a procedure it was passed to) is changed or read through the
! pointer by a later call that does not name it: the value after such a
! call must be the one the callee left, and a store before it must stay.
module hold
  integer, pointer :: p
  integer, pointer :: q(:)
contains
  subroutine change()
    p = 5
  end subroutine
  subroutine keep(y)
    integer, target :: y
    p => y
  end subroutine
  subroutine show()
    print *, 'show', p
  end subroutine
  subroutine keepa(y)
    integer, target :: y(:)
    q => y
  end subroutine
  subroutine changea()
    q(2) = 7
  end subroutine
end module
subroutine direct()
  use hold
  integer, target :: x
  integer :: k
  x = 1
  p => x
  k = x
  call change()
  k = x * 2
  if (x == 1) print *, 'direct sees 1'
  print *, 'direct', k
end subroutine
subroutine passed()
  use hold
  integer, target :: x
  x = 1
  call keep(x)
  x = 2
  call change()
  x = x * 3
  print *, 'passed', x
end subroutine
subroutine arr()
  use hold
  integer, target :: a(3)
  a = 1
  call keepa(a)
  a(2) = 3
  call changea()
  a(1) = a(2) * 2
  print *, 'array', a(1)
end subroutine
subroutine dead()
  use hold
  integer, target :: x
  x = 1
  p => x
  call change()
  x = x + 1
  print *, 'dead', x
end subroutine
subroutine store()
  use hold
  integer, target :: x
  x = 1
  call keep(x)
  x = 4
  call show()
  x = 9
  print *, 'store', x
end subroutine
program t
  call direct()
  call passed()
  call arr()
  call dead()
  call store()
  print '(a)', 'OK'
end program
