! The same work on arrays of the main program (3 x 80 MB, static
! storage), which must run under the usual 8 MB stack.
program static_bench
  implicit none
  integer, parameter :: n = 10000000
  real(8) :: a(n), b(n), c(n)
  integer :: it, i
  do i = 1, n
    b(i) = mod(i, 7) * 0.25d0
    c(i) = mod(i, 5) * 0.5d0
  end do
  do it = 1, 20
    a = b * 2.0d0 + c
    where (a > 1.5d0)
      c = a - b
    elsewhere
      c = a + b * 0.5d0
    end where
    c = c * 0.5d0
  end do
  print *, sum(c)
end program
