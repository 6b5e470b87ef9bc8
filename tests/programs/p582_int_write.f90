! Internal WRITE of integers with the I edit: signs, zeros, minimum digits,
! fields too narrow, the extremes, and many records into one variable.
program p582_int_write
  implicit none
  character(len=40) :: s
  character(len=6) :: cells(3)
  integer :: v(9), i, k, n
  v = (/ 0, 7, -7, 123456, -2147483647 - 1, 2147483647, 99999999, -9999999, 100000000 /)
  do i = 1, 9
    write (s, '(a,i8)') 'item', v(i)
    print '(a)', trim(s)
  end do
  write (s, '(i5.3,i4.0,sp,i5,ss,i5,i1)') 5, 0, 42, 42, 12
  print '(a)', s(1:20)
  write (s, '(3i12)') huge(0), -huge(0), -huge(0) - 1
  print '(a)', trim(s)
  write (cells, '(i6.6)') 1, -22, 333
  print '(3(a,1x))', cells
  n = 0
  do i = 1, 20000
    write (s, '(a,i8)') 'item', i
    do k = 5, 12
      if (s(k:k) == '9') n = n + 1
    end do
  end do
  print '(a,i8)', 'nines', n
  print '(a)', 'OK'
end program p582_int_write
