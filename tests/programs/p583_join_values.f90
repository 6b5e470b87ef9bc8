! A variable stored on every way into a label and read right after it:
! if-else joins, a loop back by GO TO (the jump back brings the current
! value), REAL and INTEGER values, and joins reached by a conditional jump.
program p583_join_values
  implicit none
  integer :: i, k, n, m, total
  real(8) :: x, y, acc
  total = 0
  acc = 0.0d0
  do i = 1, 40
    if (mod(i, 3) == 0) then
      k = i * 2
    else if (mod(i, 3) == 1) then
      k = i - 7
    else
      k = -i
    end if
    total = total + k * i
    if (i > 20) then
      x = dble(i) / 4.0d0
    else
      x = -dble(i)
    end if
    acc = acc + x * 2.0d0
  end do
  print '(a,i10,f14.3)', 'joins', total, acc
  n = 3
  m = n
20 k = m + 1
  m = k * 2
  if (m < 100000) goto 20
  print '(a,2i10)', 'loop', k, m
  y = 1.5d0
  x = y
30 y = x * 1.25d0
  x = y + 0.5d0
  if (x < 1.0d6) goto 30
  print '(a,2f16.4)', 'real loop', x, y
  m = 0
  n = 7
40 if (n > 50) goto 50
  n = n + m
  m = n
  goto 40
50 k = n
  print '(a,3i6)', 'exit', k, m, n
  print '(a)', 'OK'
end program p583_join_values
