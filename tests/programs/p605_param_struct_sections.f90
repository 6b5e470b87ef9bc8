! Named constants of derived type made from elements and sections of
! other named constants of that type: with and without an array
! constructor around them, reversed, by a vector subscript, of a type with
! CHARACTER and nested components, in a module and in the program.
module m605
  implicit none
  type inner
    integer :: i(2)
  end type inner
  type rec
    real :: m
    character(len=3) :: tag
    type(inner) :: in
  end type rec
  type(rec), parameter :: base(3) = (/ rec(1.0, 'one', inner((/1, 10/))), &
                                       rec(2.5, 'two', inner((/2, 20/))), &
                                       rec(4.0, 'thr', inner((/3, 30/))) /)
  type(rec), parameter :: mid(2) = base(2:3)
end module m605

program p605
  use m605
  implicit none
  type pt
    real :: m
  end type pt
  type(pt), parameter :: pp(2) = (/ pt(1.), pt(2.5) /)
  type(pt), parameter :: qq(2) = (/ pp(1:2) /)
  type(pt), parameter :: rr(2) = pp(1:2)
  type(pt), parameter :: one = pp(2)
  type(rec), parameter :: rev(3) = base(3:1:-1)
  type(rec), parameter :: pick(2) = base((/3, 1/))
  type(rec), parameter :: last = base(3)
  type(rec), parameter :: both(4) = (/ mid, base(1:2) /)
  type(rec) :: v(2)
  integer :: nbad
  nbad = 0
  print *, 'qq', qq%m
  print *, 'rr', rr%m
  print *, 'one', one%m
  if (any(qq%m /= (/1.0, 2.5/)) .or. any(rr%m /= (/1.0, 2.5/)) .or. one%m /= 2.5) nbad = nbad + 1
  print *, 'mid ', mid%m, ' ', mid%tag, mid(2)%in%i
  if (any(mid%m /= (/2.5, 4.0/)) .or. mid(1)%tag /= 'two' .or. any(mid(2)%in%i /= (/3, 30/))) nbad = nbad + 1
  print *, 'rev ', rev%m, ' ', rev%tag
  if (any(rev%m /= (/4.0, 2.5, 1.0/)) .or. rev(3)%tag /= 'one') nbad = nbad + 1
  print *, 'pick ', pick%m, ' ', pick%tag, pick(1)%in%i
  if (any(pick%m /= (/4.0, 1.0/)) .or. any(pick(1)%in%i /= (/3, 30/))) nbad = nbad + 1
  print *, 'last ', last%m, ' ', last%tag, last%in%i
  if (last%m /= 4.0 .or. last%tag /= 'thr' .or. any(last%in%i /= (/3, 30/))) nbad = nbad + 1
  print *, 'both ', both%m, ' ', both%tag
  if (any(both%m /= (/2.5, 4.0, 1.0, 2.5/)) .or. both(4)%tag /= 'two') nbad = nbad + 1
  v = base(2:3)
  print *, 'v ', v%m, ' ', v%tag
  if (any(v%m /= (/2.5, 4.0/)) .or. v(2)%tag /= 'thr') nbad = nbad + 1
  if (nbad == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAILED', nbad
  end if
end program p605
