! A procedure of some 1,500 lines of loops: large enough that the
! optimizing code generator gives it only the passes whose time grows
! with its size, and the same results as every other procedure.
program p400_large_procedure
  implicit none
  integer, parameter :: n = 50
  integer :: a(n), b(n), s, i
  do i = 1, n
    a(i) = mod(i * 7, 97)
    b(i) = mod(i * 5 + 3, 89)
  end do
  call work(a, b, n, s)
  print *, 'sum', s
  print *, 'a', sum(a), maxval(a), minloc(a)
  print *, 'b', sum(b), b(1), b(2)
  print '(a)', 'OK'
end program p400_large_procedure

subroutine work(a, b, n, s)
  implicit none
  integer, intent(in) :: n
  integer, intent(inout) :: a(n), b(n)
  integer, intent(out) :: s
  integer :: i
  s = 0
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 0, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 0, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 1, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 1, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 2, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 2, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 3, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 3, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 4, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 4, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 5, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 5, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 6, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 6, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 7, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 7, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 8, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 8, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 9, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 9, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 10, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 10, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 11, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 11, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 12, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 12, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 13, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 13, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 14, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 14, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 15, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 15, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 16, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 16, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 17, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 17, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 18, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 1900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 18, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 19, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 19, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 20, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 20, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 21, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 21, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 22, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 22, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 23, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 23, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 24, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 24, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 25, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 25, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 26, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 26, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 27, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 27, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 28, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 2900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 28, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 29, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 29, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 30, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 30, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 31, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 31, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 32, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 32, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 33, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 33, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 34, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 34, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 35, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 35, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 36, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 36, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 37, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 37, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 38, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 3900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 38, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 39, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 39, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 40, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 40, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 41, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 41, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 42, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 42, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 43, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 43, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 44, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 44, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 45, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 45, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 46, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 46, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 47, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 47, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 48, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 4900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 48, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 49, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 49, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 50, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 50, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 51, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 51, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 52, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 52, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 53, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 53, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 54, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 54, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 55, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 55, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 56, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 56, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 57, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 57, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 58, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 5900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 58, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 59, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 59, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 60, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 60, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 61, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 61, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 62, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 62, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 63, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 63, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 64, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 64, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 65, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 65, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 66, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 66, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 67, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 67, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 68, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 6900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 68, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 69, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 69, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 70, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 70, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 71, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 71, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 72, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 72, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 73, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 73, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 74, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 74, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 75, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 75, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 76, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 76, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 77, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 77, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 78, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 7900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 78, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 79, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 79, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 80, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 80, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 81, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 81, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 82, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 82, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 83, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 83, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 84, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 84, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 85, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 85, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 86, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 86, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 87, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 87, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 88, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 8900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 88, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 89, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 89, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 90, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 90, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 91, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 91, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 92, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 92, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 93, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 93, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 94, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 94, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 95, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 95, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 96, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 96, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 97, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 97, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 98, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 9900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 98, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 99, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 99, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 100, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 100, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 101, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 101, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 102, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 102, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 103, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 103, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 104, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 104, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 105, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 105, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 106, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 106, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 107, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 107, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 108, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 10900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 108, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 109, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 109, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 110, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 110, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 111, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 111, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 112, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 112, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 113, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 113, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 114, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 114, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 115, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 115, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 116, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 116, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 117, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 117, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 118, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 11900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 118, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 119, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 119, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 120, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 120, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 121, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 121, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 122, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 122, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 123, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 123, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 124, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 124, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 125, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 125, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 126, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 126, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 127, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 127, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 128, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 12900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 128, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 129, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 129, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 130, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 130, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 131, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 131, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 132, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 132, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 133, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 133, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 134, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 134, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 135, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 135, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 136, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 136, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 137, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 137, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 138, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 13900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 138, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 139, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 139, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 140, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 140, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 141, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 141, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 142, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 142, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 143, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 143, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 144, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 144, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 145, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 145, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 146, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 146, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 147, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 147, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 148, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 14900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 148, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 149, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 149, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 150, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 150, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 151, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 151, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 152, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 152, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 153, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 153, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 154, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 154, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 155, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 155, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 156, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 156, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 157, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 157, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 158, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 15900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 158, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 159, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 159, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 160, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16100000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 160, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 161, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16200000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 161, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 162, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16300000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 162, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 163, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16400000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 163, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 164, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16500000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 164, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 165, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16600000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 165, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 166, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16700000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 166, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 167, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16800000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 167, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 168, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 16900000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 168, 83)
  end if
  do i = 1, n
    a(i) = mod(a(i) * 3 + b(i) + 169, 97)
    s = s + a(i) * b(i)
  end do
  if (s > 17000000) then
    b(1) = mod(s, 89)
  else
    b(2) = mod(s + 169, 83)
  end if
end subroutine work
