! Adjustable arrays in a procedure that is not RECURSIVE keep their static
! run-time descriptors in registers across the calls the procedure makes
! (the optimizing code generator, at -O and -O2, marks it as never entered
! again while it runs); a RECURSIVE one with adjustable arrays calls itself
! with other shapes and each level keeps its own bounds.
program p597
  implicit none
  integer, parameter :: n1 = 6, n2 = 5, n3 = 4
  real(8) :: u(n1, n2, n3), v(7, 3, 2)
  integer :: calls
  common /cnt/ calls
  calls = 0
  call fill(u, n1, n2, n3)
  call edges(u, n1, n2, n3)
  print '(a, es24.16)', 'u      ', sum(u)
  print '(a, 3es24.16)', 'corners', u(1, 1, 1), u(n1, n2, n3), u(1, n2, 2)
  call fill(v, 7, 3, 2)
  call nest(v, 7, 3, 2, 3)
  print '(a, es24.16)', 'v      ', sum(v)
  print '(a, i4)', 'calls  ', calls
  if (calls == 46 .and. sum(u) == 34020d0 .and. sum(v) == 13760.25d0 .and. u(1, n2, 2) == 225d0) print '(a)', 'OK'
end program p597

subroutine fill(a, m1, m2, m3)
  integer m1, m2, m3, i, j, k
  real(8) a(m1, m2, m3)
  do k = 1, m3
    do j = 1, m2
      do i = 1, m1
        a(i, j, k) = i + 10 * j + 100 * k
      end do
    end do
  end do
end subroutine fill

subroutine tick(label)
  integer label, calls
  common /cnt/ calls
  calls = calls + label
end subroutine tick

! The planes of the boundary copied from the inner ones, a call between
! each pair of copies.
subroutine edges(u, m1, m2, m3)
  integer m1, m2, m3, i1, i2, i3
  real(8) u(m1, m2, m3)
  call tick(1)
  do i3 = 2, m3 - 1
    do i2 = 2, m2 - 1
      u(1, i2, i3) = u(m1 - 1, i2, i3)
      u(m1, i2, i3) = u(2, i2, i3)
    end do
  end do
  call tick(2)
  do i3 = 2, m3 - 1
    do i1 = 1, m1
      u(i1, 1, i3) = u(i1, m2 - 1, i3)
      u(i1, m2, i3) = u(i1, 2, i3)
    end do
  end do
  call tick(3)
  do i2 = 1, m2
    do i1 = 1, m1
      u(i1, i2, 1) = u(i1, i2, m3 - 1)
      u(i1, i2, m3) = u(i1, i2, 2)
    end do
  end do
end subroutine edges

recursive subroutine nest(a, m1, m2, m3, depth)
  integer m1, m2, m3, depth, i, j, k
  real(8) a(m1, m2, m3)
  real(8) w(m1 + 1, m2, m3)
  if (depth > 0) then
    call fill(w, m1 + 1, m2, m3)
    call nest(w, m1 + 1, m2, m3, depth - 1)
    do k = 1, m3
      do j = 1, m2
        do i = 1, m1
          a(i, j, k) = a(i, j, k) + 0.5d0 * w(i + 1, j, k)
        end do
      end do
    end do
  end if
  call tick(10)
end subroutine nest
