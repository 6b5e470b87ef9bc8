! Loop indexes and trip counters kept in registers across calls: a
! recursive function whose loops call itself, a procedure passed as an
! argument and called in a loop, a function whose result is computed in
! a loop, nested loops sharing a depth's trip counter one after another,
! and library calls (I/O, MOD, array intrinsics) inside the loops.
recursive integer function walk(n) result(s)
  integer, intent(in) :: n
  integer :: i, j
  s = 0
  do i = 1, n
    do j = 1, i
      s = s + j
    end do
    if (n > 1) s = s + walk(n - 1)
  end do
end function

integer function twice(k)
  integer k
  twice = 2 * k
end function

integer function apply(f, n)
  integer, external :: f
  integer :: n, i, t
  t = 0
  do i = 1, n
    t = t + f(i)
  end do
  apply = t
end function

subroutine rows(m, n)
  integer m, n, i, j, k
  character(len=40) :: line
  do i = 1, m
    k = 0
    do j = 1, n
      k = k + mod(i * j, 7)
    end do
    do j = n, 1, -1
      k = k + j
    end do
    write (line, '(i4, i6)') i, k
    print '(a)', trim(line)
  end do
end subroutine

program p
  integer, external :: walk, twice, apply
  integer :: i, j, v(5, 4)
  print *, walk(5), walk(6)
  print *, apply(twice, 10)
  call rows(3, 5)
  do j = 1, 4
    do i = 1, 5
      v(i, j) = i * 10 + j
    end do
  end do
  do i = 1, 2
    print *, sum(v(:, i)), maxval(v(i, :))
  end do
  print '(a)', 'OK'
end program
