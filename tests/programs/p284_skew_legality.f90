! A section assignment inside two DO loops: the Scalarizer's loop runs
! downwards and the dependences between the three loops include one whose
! outer distance is positive and middle one negative.  Moving the inner
! loop outwards would need a skew that no factor makes legal, so the nest
! keeps its order.
program p
  integer :: a(6, 10), i, l, j
  do j = 1, 10
    do i = 1, 6
      a(i, j) = i * 100 + j
    end do
  end do
  do i = 1, 4
    do l = 1, 2
      a(i, 5:9) = a(l+1, 4:8) + 1
    end do
  end do
  print '(10i5)', a
  print '(a)', 'OK'
end
