! Calls of procedures with ENTRY points inlined: each call's body runs
! from its own entry, and the dummies of the other entries, which that
! body may still name after a RETURN, are no arguments of the call.
program p321
  implicit none
  integer :: k, n, m, iz(3,3), i
  k = 0
  n = 0
  call s(k)
  call e(n)
  print *, k, n
  m = 0
  call t(k, m)
  call f(3, iz)
  print *, k, m
  print *, (iz(i,:), i = 1, 3)
  print '(a)', 'OK'
end program
subroutine s(k)
  integer :: k, n
  k = 1
  return
  entry e(n)
  n = 4
end subroutine
subroutine t(k, m)
  integer :: k, m, nn, i
  integer :: iz(nn, nn)
  k = 1
  m = 2
  return
  entry f(nn, iz)
  do i = 1, nn
    iz(i, :) = i + nn
  end do
end subroutine
