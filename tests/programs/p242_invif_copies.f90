! Loops with several invariant IFs: after one IF is taken out of a loop,
! the IFs left in both versions of the loop are taken out too.
subroutine two(a, b, n, p, q, r)
  integer n, i, j
  real a(n, n), b(n)
  logical p, q, r
  do j = 1, n
    do i = 1, n
      if (p) then
        a(i, j) = i
        if (p) a(i, j) = a(i, j) + 0.5
      else
        a(i, j) = -i
      end if
      if (q) then
        a(i, j) = a(i, j) * 2
      end if
      if (r) then
        b(i) = b(i) + a(i, j)
      else
        b(i) = b(i) - j
      end if
    end do
  end do
  print '(a,i3)', ' i after', i
end subroutine

subroutine three(x, n, k)
  integer n, k, i, m
  real x(n)
  m = 0
  do i = 1, n
    if (k > 1) then
      x(i) = x(i) + 1
    end if
    m = m + 1
    if (k > 2) then
      x(i) = x(i) * 3
    else
      m = m + 10
    end if
    if (k > 3) x(i) = -x(i)
  end do
  print '(a,i4)', ' m', m
end subroutine

program p242
  real a(3, 3), b(3), x(4)
  integer k, c
  logical p, q, r
  c = 0
  do k = 0, 7
    p = btest(k, 0)
    q = btest(k, 1)
    r = btest(k, 2)
    b = 1
    call two(a, b, 3, p, q, r)
    print '(3f7.1)', b
    print '(9f6.1)', a
  end do
  do k = 0, 4
    x = (/ 1., 2., 3., 4. /)
    call three(x, 4, k)
    print '(4f7.1)', x
  end do
  print '(a)', 'OK'
end program
