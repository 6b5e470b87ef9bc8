! Function results stored on each way to the return: if-else chains,
! INTEGER and REAL results, a way in that stores nothing, RETURN in the
! middle, and recursion.
module m584
  implicit none
contains
  integer function sign3(k)
    integer, intent(in) :: k
    if (k > 0) then
      sign3 = 1
    else if (k < 0) then
      sign3 = -1
    else
      sign3 = 0
    end if
  end function sign3

  real(8) function half_or_twice(x)
    real(8), intent(in) :: x
    if (x > 10.0d0) then
      half_or_twice = x / 2.0d0
    else
      half_or_twice = x * 2.0d0
    end if
  end function half_or_twice

  real function clip(x)
    real, intent(in) :: x
    clip = x
    if (x > 1.0) then
      clip = 1.0
    end if
  end function clip

  integer function early(k)
    integer, intent(in) :: k
    early = k * 10
    if (k > 5) return
    early = early + 1
  end function early

  recursive integer function gcd(a, b) result(g)
    integer, intent(in) :: a, b
    if (b == 0) then
      g = a
    else
      g = gcd(b, mod(a, b))
    end if
  end function gcd

  integer function pick(k)
    integer, intent(in) :: k
    integer :: t
    t = k
    if (k > 3) goto 10
    pick = 100 + t
    return
10  pick = t - 100
  end function pick
end module m584

program p584_result_values
  use m584
  implicit none
  integer :: i, s
  real(8) :: acc
  real :: c
  s = 0
  acc = 0.0d0
  c = 0.0
  do i = -20, 20
    s = s + sign3(i) * i + early(i) + gcd(abs(i) + 12, 18) + pick(i)
    acc = acc + half_or_twice(dble(i))
    c = c + clip(real(i) / 10.0)
  end do
  print '(a,i10,f14.3,f10.3)', 'results', s, acc, c
  print '(a)', 'OK'
end program p584_result_values
