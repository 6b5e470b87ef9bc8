! SELECT CASE on variables whose values the optimizer can work out, and on
! some it cannot.
subroutine pick(m)
  integer :: m
  select case (m)
  case (:0)
    print *, 'pick low', m
  case (1, 5)
    print *, 'pick one or five', m
  case default
    print *, 'pick other', m
  end select
end subroutine

program p241
  integer :: k, j, t, i
  logical :: flag
  k = 7
  select case (k)
  case (1)
    print *, 'k one'
  case (5:8)
    print *, 'k five to eight'
  case default
    print *, 'k other'
  end select
  ! the same value on both paths
  flag = k > 3
  if (flag) then
    j = 11
  else
    j = 11
  end if
  select case (j)
  case (10)
    print *, 'j ten'
  case (11)
    print *, 'j eleven'
  end select
  ! no case matches and there is no DEFAULT
  select case (j + 1)
  case (1:5)
    print *, 'never'
  end select
  ! a value folded from other constants
  t = mod(k * 3, 5) - 1
  select case (t)
  case (0)
    print *, 't zero'
  case (:-1)
    print *, 't negative'
  case (1:)
    print *, 't positive', t
  end select
  ! changes around the loop
  t = 0
  do i = 1, 4
    select case (t)
    case (0)
      t = 5
    case (5)
      t = -2
    case default
      t = t * 3
    end select
    print *, i, t
  end do
  call pick(0)
  call pick(5)
  call pick(9)
  print '(a)', 'OK'
end program
