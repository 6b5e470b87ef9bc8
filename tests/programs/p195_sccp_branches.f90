! Branches that constant propagation decides or must leave alone: SELECT
! CASE on constants (ranges, lists, DEFAULT); one whose selector matches no
! case and has no DEFAULT (in and out of a loop, a selector and a case of
! the same parity); an IF that jumps out of a DO WHILE on a constant
! condition (the inner loop never goes round); constant IF and ELSE IF
! chains; logical IFs on constants; SPREAD and SUM along a DIM known only
! at run time.
program p195_sccp_branches
  implicit none
  integer, parameter :: kc = 7
  integer :: ck, j, w1, w2, k, i, a(6), sq(4,4), v(4)
  ck = 0
  do j = 1, 2
    select case (kc)
    case (11)
      ck = ck + 1
    end select
  end do
  select case (kc)
  case (9)
    ck = ck + 10
  case (1, 3)
    ck = ck + 20
  end select
  select case (kc)
  case (5)
    ck = ck + 100
  case (7)
    ck = ck + 200
  end select
  select case (kc + 1)
  case (:-1)
    ck = ck + 1000
  case default
    ck = ck + 2000
  end select
  select case (kc)
  case (:3)
    ck = ck + 10000
  case (4:6)
    ck = ck + 20000
  case (7:9)
    ck = ck + 30000
  case (10:)
    ck = ck + 40000
  end select
  select case (2 * kc)
  case (1, 14)
    ck = ck + 100000
  case default
    ck = ck + 200000
  end select
  print *, 'select', ck
  w1 = 0
  w2 = 0
  do while (w1 < 6)
    w1 = w1 + 1
    do while (w2 < 3)
      if (2 ** 1 < 44) exit
      w2 = w2 + 1
    end do
  end do
  print *, 'while', w1, w2
  ck = 0
  if (.true.) then
    ck = 1
  else
    ck = 2
  end if
  if (kc > 8) then
    ck = ck + 10
  else if (kc == 7) then
    ck = ck + 20
  else
    ck = ck + 40
  end if
  if (kc < 0) ck = ck + 100
  if (kc == 7) ck = ck + 200
  if (.not. (kc == 7)) goto 10
  ck = ck + 1000
10 continue
  if (kc == 7) goto 20
  ck = ck + 5000
20 continue
  print *, 'if', ck
  a = (/ (3 * i, i = 1, 6) /)
  do i = 1, 3
    k = 1 + mod(i, 2)
    sq = spread(a(2:5), k, 4)
    v = sum(sq * spread((/ 1, 2, 3, 4 /), 1, 4), k)
    if (k == 1) then
      print *, 'spread1', sq(1,:), v
    else
      print *, 'spread2', sq(:,1), v
    end if
  end do
  print '(a)', 'OK'
end program
