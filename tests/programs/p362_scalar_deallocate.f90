! DEALLOCATE of a scalar pointer of a derived type stores the null address
! into the pointer alone: the storage after it (the descriptor of another
! variable's array component, another pointer, the components after a
! pointer component) keeps its values.
program t
  implicit none
  type st
    integer :: k
    real :: q(2,3)
  end type
  type big
    real(8) :: d(5)
    character(7) :: c
  end type
  type hold
    type(st), pointer :: p
    real :: after(4)
  end type
  type(hold) :: hx
  type(hold), pointer :: phx
  type(st), pointer :: ps
  type(st) :: s
  type(big), pointer :: pb, pc
  type(big) :: b
  integer :: i
  s%k = 1
  s%q = reshape((/(real(i), i = 1, 6)/), (/2, 3/))
  allocate(ps)
  ps%k = 2
  ps%q = 7.0
  deallocate(ps)
  print *, s%k, s%q
  allocate(pb, pc)
  pb%d = 1d0
  pb%c = 'pointer'
  pc%d = 2d0
  pc%c = 'other'
  b%d = (/(dble(i), i = 1, 5)/)
  b%c = 'local'
  deallocate(pb)
  print *, associated(pb), associated(pc)
  print *, pc%d, pc%c
  print *, b%d, b%c
  allocate(ps)
  ps = s
  print *, ps%q(2,:)
  deallocate(ps, pc)
  print *, s%q(:,3)
  hx%after = 7.0
  allocate(hx%p)
  hx%p%k = 3
  deallocate(hx%p)
  print *, associated(hx%p), hx%after
  allocate(phx)
  phx%after = 8.0
  allocate(phx%p)
  deallocate(phx%p)
  print *, associated(phx%p), phx%after
  print '(a)', 'OK'
end program
