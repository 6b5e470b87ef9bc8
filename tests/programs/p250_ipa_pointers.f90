! Pointers whose targets only the whole program shows: a pointer dummy,
! a module pointer to a SAVEd local TARGET read in later calls and
! changed by a callee in between, a COMMON pointer, a pointer to a
! TARGET dummy kept after the call, and allocated storage reached across
! calls.
module ptrs
  real, pointer :: saved, other
  integer, pointer :: heap(:)
end module

subroutine keep(v)
  use ptrs
  real v
  real, target, save :: loc
  loc = v
  saved => loc
end subroutine

subroutine bump()
  use ptrs
  saved = saved + 10.0
end subroutine

subroutine grab(t)
  use ptrs
  real, target :: t
  other => t
end subroutine

subroutine twice(q, r)
  real, pointer :: q, r
  q = q + 1.0
  r = r * 2.0
end subroutine

subroutine fill(n)
  use ptrs
  integer n, i
  allocate (heap(n))
  do i = 1, n
    heap(i) = i * i
  end do
end subroutine

subroutine viacommon()
  real, pointer :: cp
  real cv
  common /pc/ cp, cv
  cv = cp
  cp = cp + 100.0
end subroutine

program main
  use ptrs
  interface
    subroutine twice(q, r)
      real, pointer :: q, r
    end subroutine
    subroutine grab(t)
      real, target :: t
    end subroutine
  end interface
  real, target :: a, b, c
  real, pointer :: p, s
  real, pointer :: cp
  real cv
  common /pc/ cp, cv
  real x, y, z
  integer k
  a = 1.0
  b = 5.0
  p => a
  s => a
  call twice(p, s)
  print *, 'twice', a
  s => b
  call twice(p, s)
  print *, 'twice', a, b
  call keep(3.0)
  x = saved
  call bump()
  y = saved
  call keep(7.0)
  z = saved
  print *, 'saved', x, y, z
  c = 2.5
  call grab(c)
  other = other * 4.0
  print *, 'grab', c
  cp => b
  call viacommon()
  print *, 'common', b, cv
  call fill(5)
  k = heap(3)
  call fill(4)
  print *, 'heap', k, heap(3), size(heap)
  print '(a)', 'OK'
end program
