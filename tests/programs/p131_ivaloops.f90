! Loops whose counters, bounds and stepped scalars the optimizer
! describes: odd steps, triangular nests, while loops, scalars stepped in
! inner loops (also inner loops that run no trip), and subscripts in
! exchanged order.
program p131_ivaloops
  implicit none
  integer :: a(40), b(6, 6), c(6, 6), i, j, k, n, m, s
  logical :: ok
  ok = .true.
  a = 0
  n = 19
  do i = 1, n, 2
    a(i) = i
  end do
  print '(20i3)', a(1:20)
  k = 5
  do i = 1, 6
    k = k + 2
    a(i) = k
  end do
  print '(6i4)', a(1:6), k
  ok = ok .and. k == 17 .and. a(3) == 11
  k = 0
  m = -3
  do i = 1, 4
    do j = 1, m
      k = k + 2
    end do
    a(i) = k
  end do
  print '(5i4)', a(1:4), k
  ok = ok .and. k == 0 .and. all(a(1:4) == 0)
  k = 1
  do i = 1, 3
    do j = 1, 4
      k = k + 3
    end do
    a(i) = k
  end do
  print '(4i4)', a(1:3), k
  ok = ok .and. k == 37 .and. a(2) == 25
  do i = 1, 6
    do j = 1, 6
      b(i, j) = 10 * i + j
    end do
  end do
  do i = 1, 6
    do j = 1, 6
      c(i, j) = b(j, i) + 1
    end do
  end do
  print '(6i4)', c
  ok = ok .and. c(2, 5) == 53
  s = 0
  do i = 1, 6
    do j = i, 6
      s = s + b(i, j)
    end do
  end do
  print *, s
  ok = ok .and. s == 651
  i = 1
  s = 0
  do while (i <= n)
    s = s + i
    i = i + 3
  end do
  print *, s, i
  ok = ok .and. s == 70 .and. i == 22
  do i = 10, 1, -3
    a(i) = -i
  end do
  print '(10i4)', a(1:10)
  ok = ok .and. a(10) == -10 .and. a(1) == -1
  if (ok) then
    print '(a)', 'OK'
  else
    print '(a)', 'FAIL'
  end if
end program
