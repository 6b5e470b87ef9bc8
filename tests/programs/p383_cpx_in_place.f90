! COMPLEX sums, differences and products whose result is stored into one
! of their own operands, or into an element, in single and double
! precision, in a loop and out of it.
program p383_cpx_in_place
  complex(8) :: s, w, u(4)
  complex :: c, d
  integer :: i
  s = (1d0, 2d0)
  w = (0.5d0, -1.5d0)
  s = s * s
  print '(2f10.4)', s
  s = w - s
  print '(2f10.4)', s
  s = s + s * w
  print '(2f10.4)', s
  do i = 1, 4
    u(i) = dcmplx(i, -2 * i)
  end do
  do i = 2, 4
    u(i) = u(i - 1) * u(i) - w
  end do
  print '(2f12.3)', u(4)
  c = (1.0, -1.0)
  d = (2.0, 0.5)
  do i = 1, 3
    c = c * d + c
    d = d - c
  end do
  print '(2f10.3)', c, d
  print '(a)', 'OK'
end program
