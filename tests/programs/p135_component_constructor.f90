! An array constructor of a pointer component of an element of an array
! of structures (/ A(K)%MEM /): its size is read from the element's
! descriptor at run time (the Scalarizer refused the inquiry).
module p135_m
  type cell
    integer, pointer :: mem(:)
  end type
contains
  subroutine s(a, bad)
    type(cell) :: a(:)
    integer bad, k
    do k = 1, size(a)
      print *, (/ a(k)%mem /)
      print *, (/ a(k)%mem /) + 1, size((/ a(k)%mem, 7 /))
      if (size((/ a(k)%mem /)) /= size(a(k)%mem)) bad = bad + 1
    end do
  end subroutine
end module

program p135_component_constructor
  use p135_m
  type(cell) :: c(2)
  integer bad
  allocate (c(1)%mem(1), c(2)%mem(4))
  c(1)%mem = 1
  c(2)%mem = (/ 5, 6, 7, 8 /)
  bad = 0
  call s(c, bad)
  if (bad == 0) print '(a)', 'OK'
end program
