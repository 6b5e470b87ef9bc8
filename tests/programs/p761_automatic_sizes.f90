! Automatic arrays of one to three dimensions, of INTEGER, REAL(8) and
! CHARACTER of a run-time length, on the stack and (above 64 KB) on the
! heap: every element is stored and read back, so a block shorter than
! the array shows.
program p761
  integer :: total
  total = 0
  call fill(3, 4, 5, 7, total)
  call fill(40, 30, 20, 9, total)
  call fill(1, 1, 1, 1, total)
  call fill(0, 5, 5, 3, total)
  print *, total
  if (total == 117004) then
    print '(a)', 'OK'
  else
    print '(a)', 'FAIL'
  end if
contains
  subroutine fill(n1, n2, n3, l, total)
    integer n1, n2, n3, l, total
    integer a(n1)
    real(8) b(n1, n2)
    integer c(n1, n2, n3)
    character(len=l) s(n2)
    integer i, j, k, sum
    sum = 0
    do i = 1, n1
      a(i) = i
      do j = 1, n2
        b(i, j) = i + j
        do k = 1, n3
          c(i, j, k) = i * j + k
        end do
      end do
    end do
    do j = 1, n2
      s(j) = repeat('x', l)
    end do
    do i = 1, n1
      sum = sum + a(i)
      do j = 1, n2
        sum = sum + int(b(i, j))
        do k = 1, n3
          sum = sum + mod(c(i, j, k), 7)
        end do
      end do
    end do
    do j = 1, n2
      sum = sum + len_trim(s(j))
    end do
    print *, n1, n2, n3, l, sum
    total = total + sum
  end subroutine
end program
