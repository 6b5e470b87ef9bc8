! WHERE masks that hold array constructors (with implied DOs, of run-time
! length, of LOGICAL values, in a construct with ELSEWHERE, and inside a
! RESHAPE for a two-dimensional mask), and assignments in the WHERE body
! that read constructors.
program p644
  implicit none
  integer :: a(10), b(10), c(6), i, n, bad
  integer :: g(2, 3), h(2, 3)
  real :: x(4)
  bad = 0
  a = (/ (i, i = 1, 10) /)
  n = 6

  b = 0
  where (a > 5 .and. mod((/ (i, i = 1, 10) /), 2) == 0) b = a
  write (*, '(10I3)') b
  if (any(b /= (/ 0, 0, 0, 0, 0, 6, 0, 8, 0, 10 /))) bad = bad + 1

  b = 0
  where ((/ (i, i = 1, 10) /) + 3 > 8) b = a
  write (*, '(10I3)') b
  if (any(b /= (/ 0, 0, 0, 0, 0, 6, 7, 8, 9, 10 /))) bad = bad + 1

  c = -1
  where ((/ (i * i, i = 1, n) /) > 10)
    c = 1
  elsewhere
    c = (/ (10 * i, i = 1, n) /)
  end where
  write (*, '(6I4)') c
  if (any(c /= (/ 10, 20, 30, 1, 1, 1 /))) bad = bad + 1

  x = (/ 1.0, 2.0, 3.0, 4.0 /)
  where ((/ .true., .false., .true., .false. /)) x = -x
  write (*, '(4F5.1)') x
  if (any(x /= (/ -1.0, 2.0, -3.0, 4.0 /))) bad = bad + 1

  g = reshape((/ (i, i = 1, 6) /), (/ 2, 3 /))
  h = 0
  where (reshape((/ (mod(i, 3) == 0, i = 1, 6) /), (/ 2, 3 /))) h = g * 10
  write (*, '(6I4)') h
  if (any(h /= reshape((/ 0, 0, 30, 0, 0, 60 /), (/ 2, 3 /)))) bad = bad + 1

  b = 0
  where (a(1:n) <= (/ 3, 1, 4, 1, 5, 9 /)) b(1:n) = (/ (a(i) + 100, i = 1, n) /)
  write (*, '(10I4)') b
  if (any(b /= (/ 101, 0, 103, 0, 105, 106, 0, 0, 0, 0 /))) bad = bad + 1

  if (bad == 0) then
    print '(A)', 'OK'
  else
    print '(A,I3)', 'FAIL', bad
  end if
end program p644
