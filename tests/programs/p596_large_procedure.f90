! One procedure of many loops: at -O the back end translates it as a very
! large procedure (a reduced pipeline, no machine CSE, no block placement,
! its frame blocks rewritten before the pipeline), with the same results.
program p596
  implicit none
  integer, parameter :: n = 5
  real(8) :: a(n,n,n), b(n,n,n), c(n,n,n), s
  integer :: i, j, k, cnt
  do k = 1, n
    do j = 1, n
      do i = 1, n
        b(i,j,k) = 0.25d0 * i + 0.125d0 * j - 0.0625d0 * k
        c(i,j,k) = 1.0d0 / (i + j + k)
      end do
    end do
  end do
  a = 0.0d0
  s = 0.0d0
  cnt = 0
  call fill(a, b, c, n, s, cnt)
  print '(a, es24.16)', 'sum a ', sum(a)
  print '(a, es24.16)', 'sum b ', sum(b)
  print '(a, es24.16)', 's     ', s
  print '(a, i4)', 'count ', cnt
  if (cnt /= 0) print '(a)', 'OK'
end program p596

subroutine bump(cnt, x)
  integer cnt
  real(8) x
  if (x > 0.0d0) cnt = cnt + 1
end subroutine bump

subroutine fill(a, b, c, n, s, cnt)
  implicit none
  integer n, cnt
  real(8) a(n,n,n), b(n,n,n), c(n,n,n), s, t
  integer i, j, k
  a = b + c - 0.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 1.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 2.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 3.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 4.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 5.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 6.5d0
  b = a * 0.5d0 + c * 6.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 7.5d0
  b = a * 0.5d0 + c * 7.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 8.5d0
  b = a * 0.5d0 + c * 8.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 9.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 10.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 11.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 12.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 13.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 14.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 15.5d0
  b = a * 0.5d0 + c * 6.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 16.5d0
  b = a * 0.5d0 + c * 7.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 17.5d0
  b = a * 0.5d0 + c * 8.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 18.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 19.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 20.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 21.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 22.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 23.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 24.5d0
  b = a * 0.5d0 + c * 6.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 25.5d0
  b = a * 0.5d0 + c * 7.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 26.5d0
  b = a * 0.5d0 + c * 8.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 27.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 28.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 29.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 30.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 31.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 32.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 33.5d0
  b = a * 0.5d0 + c * 6.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 34.5d0
  b = a * 0.5d0 + c * 7.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 35.5d0
  b = a * 0.5d0 + c * 8.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 36.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 37.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 38.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 39.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 40.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 41.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 42.5d0
  b = a * 0.5d0 + c * 6.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 43.5d0
  b = a * 0.5d0 + c * 7.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 44.5d0
  b = a * 0.5d0 + c * 8.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 45.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 46.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 47.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 48.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 49.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 50.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 51.5d0
  b = a * 0.5d0 + c * 6.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 52.5d0
  b = a * 0.5d0 + c * 7.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 53.5d0
  b = a * 0.5d0 + c * 8.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 54.5d0
  b = a * 0.5d0 + c * 0.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 55.5d0
  b = a * 0.5d0 + c * 1.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 1, k) * c(i, 1, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 56.5d0
  b = a * 0.5d0 + c * 2.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 2, k) * c(i, 2, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 57.5d0
  b = a * 0.5d0 + c * 3.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 3, k) * c(i, 3, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 58.5d0
  b = a * 0.5d0 + c * 4.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 4, k) * c(i, 4, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
  a = b + c - 59.5d0
  b = a * 0.5d0 + c * 5.25d-1
  t = 0.0d0
  do k = 1, n
    do i = 1, n
      t = t + a(i, 5, k) * c(i, 5, k)
    end do
  end do
  if (t > s) then
    s = t * 0.5d0
  else
    s = s - t * 1.0d-3
  end if
  call bump(cnt, t)
end subroutine fill
