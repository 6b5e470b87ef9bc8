! Loops that distribution splits or keeps whole: independent assignments,
! a use of what the previous statement defined, a use of the previous
! trip's value of a later statement (the loops change order), a loop-carried
! recurrence, a scalar temporary, a sum and a product beside array work,
! an IF inside the loop, a CONTINUE-ended DO, a nest whose inner loop
! splits, CHARACTER arrays, a loop bound that the body changes and a loop
! with a WRITE.  Every loop prints what it computed.
program p175_distribute
  implicit none
  integer, parameter :: n = 12
  real :: a(0:n), b(n), c(n), d(n), e(n), s, p, t
  real :: x(n, 3), y(n, 3)
  character(len=3) :: ca(n), cb(n)
  integer :: i, j, m, k(n), bad
  real :: r, cc
  bad = 0
  do i = 1, n
    b(i) = i
    d(i) = 2 * i - 1
  end do
  a = 0
  ! Two independent statements.
  do i = 1, n
    a(i) = b(i) + 1
    e(i) = d(i) * 2
  end do
  print '(6f7.1)', a(1:6), e(7:12)
  do i = 1, n
    if (a(i) /= i + 1 .or. e(i) /= 2 * (2 * i - 1)) bad = bad + 1
  end do
  ! The second statement reads what the first wrote in the same trip.
  do i = 1, n
    c(i) = b(i) * 3
    e(i) = c(i) + a(i)
  end do
  print '(6f7.1)', c(1:6), e(7:12)
  do i = 1, n
    if (c(i) /= 3 * i .or. e(i) /= 4 * i + 1) bad = bad + 1
  end do
  ! The first statement reads the value the second wrote a trip before.
  a(0) = 100
  do i = 1, n
    c(i) = a(i - 1) + 0.5
    a(i) = b(i) * 10
  end do
  print '(6f7.1)', c(1:6), a(7:12)
  if (c(1) /= 100.5) bad = bad + 1
  do i = 2, n
    if (c(i) /= 10 * (i - 1) + 0.5 .or. a(i) /= 10 * i) bad = bad + 1
  end do
  ! A recurrence through two statements.
  a(0) = 1
  do i = 1, n
    c(i) = a(i - 1) * 2
    a(i) = c(i) - b(i)
  end do
  print '(6f9.1)', c(7:12), a(7:12)
  r = 1
  do i = 1, n
    cc = r * 2
    r = cc - i
    if (c(i) /= cc .or. a(i) /= r) bad = bad + 1
  end do
  ! A scalar carries a value from one statement to the next.
  do i = 1, n
    t = b(i) + d(i)
    e(i) = t * t
  end do
  print '(6f8.1)', e(1:6), t
  do i = 1, n
    if (e(i) /= (3 * i - 1) ** 2) bad = bad + 1
  end do
  if (t /= 3 * n - 1) bad = bad + 1
  ! A sum and a product beside other work.
  s = 0
  p = 1
  do i = 1, n
    s = s + b(i) * d(i)
    c(i) = b(i) - d(i)
    p = p * 1.5
  end do
  print '(3f12.2)', s, p, c(n)
  if (s /= 1222 .or. abs(p - 1.5 ** 12) > 1e-3 .or. c(n) /= 1 - n) bad = bad + 1
  ! An IF inside the loop.
  do i = 1, n
    if (b(i) > 6) then
      c(i) = -b(i)
    else
      c(i) = b(i)
    end if
    e(i) = d(i) + 1
  end do
  print '(6f7.1)', c(4:9), e(1:3), e(10:12)
  do i = 1, n
    if (e(i) /= 2 * i) bad = bad + 1
    if ((i > 6 .and. c(i) /= -i) .or. (i <= 6 .and. c(i) /= i)) bad = bad + 1
  end do
  ! A DO ended by a labelled CONTINUE.
  do 10 i = 1, n
    k(i) = 3 * i
10 continue
  print '(12i4)', k
  do 20 i = 1, n
    k(i) = k(i) + i
    c(i) = k(i) * 0.5
20 continue
  print '(12i4)', k
  print '(6f7.1)', c(1:6)
  do i = 1, n
    if (k(i) /= 4 * i .or. c(i) /= 2 * i) bad = bad + 1
  end do
  ! A nest: the inner loop splits, the outer keeps its order.
  do j = 1, 3
    do i = 1, n
      x(i, j) = i + 10 * j
      y(i, j) = i - j
    end do
  end do
  print '(6f7.1)', x(1:3, 1), x(10:12, 3), y(1:3, 2), y(10:12, 3)
  do j = 1, 3
    do i = 1, n
      if (x(i, j) /= i + 10 * j .or. y(i, j) /= i - j) bad = bad + 1
    end do
  end do
  ! CHARACTER arrays.
  do i = 1, n
    ca(i) = achar(64 + i) // 'xy'
    cb(i) = 'q' // achar(96 + i) // 'z'
  end do
  print '(12(a3,1x))', ca
  print '(12(a3,1x))', cb
  do i = 1, n
    if (ca(i) /= achar(64 + i) // 'xy' .or. cb(i) /= 'q' // achar(96 + i) // 'z') bad = bad + 1
  end do
  ! The body changes a variable of the loop's bound.
  m = 6
  do i = 1, m
    c(i) = m
    m = m + 1
    e(i) = i
  end do
  print '(i4, 6f6.1)', m, c(1:6)
  if (m /= 12) bad = bad + 1
  do i = 1, 6
    if (c(i) /= 5 + i .or. e(i) /= i) bad = bad + 1
  end do
  ! A WRITE inside the loop keeps it whole.
  do i = 1, 3
    c(i) = b(i) + 0.25
    write (*, '(f6.2)') c(i)
    e(i) = c(i) * 4
  end do
  print '(3f7.2)', e(1:3)
  do i = 1, 3
    if (e(i) /= (i + 0.25) * 4) bad = bad + 1
  end do
  if (bad == 0) print '(a)', 'OK'
  if (bad /= 0) print *, 'bad', bad
end program
