! REAL(8) EXP, LOG and LOG10 of the run-time library: the bits of the results on
! arguments across the range, near 1 and 0, at the overflow and underflow
! limits, subnormal arguments and results, and the special values.  The
! arguments are variables, so that every level calls the library.
program p570_exp_log
  implicit none
  integer, parameter :: n = 16
  double precision :: xe(n), xl(n), y, big, tiny
  integer :: i, w(2)
  data xe / 1.0d0, -1.0d0, 0.5d0, 2.5d0, 1.0d-3, -3.75d0, 10.0d0, 100.0d0, &
            -100.0d0, 709.0d0, 709.78d0, -708.5d0, -740.0d0, -745.0d0, 1.0d-20, 0.0d0 /
  data xl / 1.0d0, 2.0d0, 0.5d0, 10.0d0, 0.1d0, 1.0001d0, 0.9999d0, 1.0d300, &
            1.0d-300, 3.0d0, 0.75d0, 1.4d0, 0.71d0, 123456.789d0, 1.0d-5, 1.015d0 /
  do i = 1, n
    y = exp(xe(i))
    w = transfer(y, w)
    write (*, '(A, ES12.4, 1X, 2Z8.8)') 'exp', xe(i), w(2), w(1)
  end do
  do i = 1, n
    y = log(xl(i))
    w = transfer(y, w)
    write (*, '(A, ES12.4, 1X, 2Z8.8)') 'log', xl(i), w(2), w(1)
  end do
  do i = 1, n, 3
    y = log10(xl(i))
    w = transfer(y, w)
    write (*, '(A, ES12.4, 1X, 2Z8.8)') 'log10', xl(i), w(2), w(1)
  end do
  ! subnormal: the least positive double, and exp down to it
  w(1) = 1
  w(2) = 0
  tiny = transfer(w, tiny)
  y = log(tiny)
  w = transfer(y, w)
  write (*, '(A, 1X, 2Z8.8)') 'log of the least subnormal', w(2), w(1)
  y = exp(y)
  w = transfer(y, w)
  write (*, '(A, 1X, 2Z8.8)') 'exp of that', w(2), w(1)
  ! beyond the limits: overflow to Inf, underflow to 0, LOG of 0
  big = 1000.0d0
  y = exp(big)
  w = transfer(y, w)
  write (*, '(A, 1X, 2Z8.8)') 'exp(1000)', w(2), w(1)
  y = exp(-big)
  w = transfer(y, w)
  write (*, '(A, 1X, 2Z8.8)') 'exp(-1000)', w(2), w(1)
  big = 0.0d0
  y = log(big)
  w = transfer(y, w)
  write (*, '(A, 1X, 2Z8.8)') 'log(0)', w(2), w(1)
  big = -1.0d0
  y = log(big)
  write (*, '(A, L2)') 'log(-1) is NaN', y /= y
  print '(A)', 'OK'
end program
