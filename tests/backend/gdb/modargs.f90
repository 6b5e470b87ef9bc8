module twin
contains
  subroutine bump(k)
    integer :: k
    k = k + 1
  end subroutine
  subroutine double(k)
    integer :: k
    k = k * 2
  end subroutine
end module

program modargs
  use twin
  integer :: n
  n = 3
  call bump(n)
  call double(n)
  print *, n
end program
