! DO loops whose index is INTEGER*1 or INTEGER*2 and whose trip count
! does not fit the index's kind (201 trips of an INTEGER*1 index, 8572
! of an INTEGER*2 one with step 7, negative steps), with the index's
! value after the loop.
program p664
  implicit none
  integer*1 :: i, lo1, hi1
  integer*2 :: k, lo2, hi2
  integer :: n, s, bad
  bad = 0
  lo1 = -100
  hi1 = 100
  n = 0
  s = 0
  do i = lo1, hi1
    n = n + 1
    s = s + i
  end do
  write (*, '(a, 3i7)') 'int1 up', n, s, i
  if (n /= 201 .or. s /= 0 .or. i /= 101) bad = bad + 1
  n = 0
  do i = hi1, lo1, -3_1
    n = n + 1
  end do
  write (*, '(a, 2i7)') 'int1 down by 3', n, i
  if (n /= 67 .or. i /= -101) bad = bad + 1
  n = 0
  do i = -120_1, 120_1, 2_1
    n = n + 1
  end do
  write (*, '(a, 2i7)') 'int1 constants', n, i
  if (n /= 121 .or. i /= 122) bad = bad + 1
  lo2 = -30000
  hi2 = 30000
  n = 0
  do k = lo2, hi2, 7_2
    n = n + 1
  end do
  write (*, '(a, 2i7)') 'int2 by 7', n, k
  if (n /= 8572 .or. k /= 30004) bad = bad + 1
  n = 0
  do k = hi2, lo2, -1_2
    n = n + 1
  end do
  write (*, '(a, 2i7)') 'int2 down', n, k
  if (n /= 60001 .or. k /= -30001) bad = bad + 1
  ! nested, and no trips
  n = 0
  do i = lo1, hi1, 50_1
    do k = hi2, lo2, -10000_2
      n = n + 1
    end do
  end do
  write (*, '(a, i7)') 'nested', n
  if (n /= 35) bad = bad + 1
  n = 0
  do i = hi1, lo1
    n = n + 1
  end do
  write (*, '(a, 2i7)') 'none', n, i
  if (n /= 0 .or. i /= 100) bad = bad + 1
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
end program p664
