! An IF whose condition does not change in its DO loop is moved in front
! of the loop, which is then copied for each outcome; a condition that can
! fault (a division, an element of an array) is evaluated there only when
! the loop runs at least once, as the program would: here it divides by
! zero, or reads far outside its array, exactly when the loop runs no
! trip.  The inner DO index keeps the value a loop of no trip leaves.
program p872
  implicit none
  integer :: i, j, k, m, s, t, c(-2:2, 5)
  m = 7; s = 0; t = 0
  c = reshape((/ (mod(i * 7, 5) - 2, i = 1, 25) /), (/ 5, 5 /))
  do i = 1, 4
    k = i - 1
    do j = 1, k
      if (m / k > 2) then
        s = s + j
      else
        s = s - 1
      end if
    end do
    print *, i, j, s
  end do
  do i = 7, -3, -2
    do j = i - 1, i - 2
      if (mod(c(i - 2, i * 100000 + 1), 3) == 0) t = t + 1
      t = t + j
    end do
  end do
  print *, i, j, t
  print '(a)', 'OK'
end program p872
