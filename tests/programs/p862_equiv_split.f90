! Loops over EQUIVALENCE storage that distribution splits (or keeps whole
! where the storage association says the pieces overlap), a recurrence
! that scalar replacement meets through two names, and a nest whose
! permutation the overlap restricts.
subroutine d1(r)
  real r(100), e(100), f(100)
  real a(120), b(120)
  integer i
  equivalence (a(3), b(1))
  do i = 1, 120
    a(i) = i
  end do
  do i = 1, 100
    a(i) = a(i) * 2 + 1
    e(i) = b(i) + 3
    f(i) = e(i) * 2
  end do
  r = e + f + a(1:100)
end subroutine
subroutine d2(r)
  real r(100), e(100)
  real a(300), b(100)
  integer i
  equivalence (a(201), b(1))
  do i = 1, 300
    a(i) = i
  end do
  do i = 1, 100
    a(i) = a(i) * 2 + 1
    e(i) = b(i) + 3
    b(i) = e(i) - a(i)
  end do
  r = r + e + b + a(1:100)
end subroutine
subroutine sr(r)
  real r(100)
  real a(120), b(120)
  integer i, j
  equivalence (a(2), b(1))
  do i = 1, 120
    a(i) = mod(i, 7)
  end do
  do j = 1, 3
    do i = 2, 100
      a(i) = a(i - 1) + b(i) * 0.5
    end do
  end do
  r = r + a(1:100)
end subroutine
subroutine perm(s)
  double precision s
  real a(50, 50), b(50, 50)
  integer i, j
  equivalence (a(1,2), b(2,1))
  do j = 1, 50
    do i = 1, 50
      a(i, j) = mod(i * j, 11)
    end do
  end do
  do i = 2, 50
    do j = 1, 49
      a(i, j) = mod(b(i, j) * 3 + a(i - 1, j), 1000.0)
    end do
  end do
  s = sum(dble(a))
end subroutine
program main
  real r(100)
  double precision s
  r = 0
  call d1(r); print *, sum(dble(r)), r(7)
  call d2(r); print *, sum(dble(r)), r(9)
  call sr(r); print *, sum(dble(r)), r(50)
  call perm(s); print *, s
  print '(a)', 'OK'
end program
