! Module procedures as hosts: nested structure components, a CHARACTER
! component and an EQUIVALENCE'd array changed by internal procedures.
module p283_mod
  type inner
    integer x
    real y
  end type
  type outer
    integer n
    type(inner) in
    character(len=4) tag
  end type
contains
  integer function mf(k)
    integer k
    type(outer) o
    integer h(2), t(2)
    equivalence (h, t)
    integer w
    o%n = 1
    o%in%x = 10
    o%in%y = 1.5
    o%tag = 'abcd'
    h = 0
    w = k
    call bumpo(2)
    call bumph
    call bumph
    call setw
    mf = o%n + o%in%x + int(o%in%y * 2) + t(1) + t(2) + w + len_trim(o%tag)
    if (o%tag /= 'zbcd') mf = -1
  contains
    subroutine bumpo(i)
      integer i
      o%n = o%n + i
      o%in%x = o%in%x * i
      o%in%y = o%in%y + i
      o%tag(1:1) = 'z'
    end subroutine
    subroutine bumph
      h(1) = h(1) + 2
      h(2) = h(2) + 3
    end subroutine
    subroutine setw
      w = w + 100
    end subroutine
  end function
  subroutine ms(r)
    integer r
    type(outer) o
    o%in%x = 5
    call twice
    r = o%in%x
  contains
    subroutine twice
      o%in%x = o%in%x * 2
    end subroutine
  end subroutine
end module p283_mod
program p283
  use p283_mod
  integer r
  print *, mf(7)
  call ms(r)
  print *, r
  if (mf(7) /= 151 .or. r /= 10) stop 1
  print '(a)', 'OK'
end program
