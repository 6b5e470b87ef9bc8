! Integer and logical variables in registers as the operands of every
! kind of operation: comparisons with constants, variables and each
! other, division, shifts, SELECT CASE, substrings, logical tests, and
! as the arguments of calls.
program p295_home_operands
  integer :: total
  call mix(total)
  print '(a, i12)', 'total', total
  print '(a)', 'OK'
end program

integer function twice(m)
  integer, intent(in) :: m
  twice = 2 * m
end function

subroutine mix(total)
  implicit none
  integer, intent(out) :: total
  integer, external :: twice
  integer :: i, j, k, q, cnt(7)
  logical :: flip
  character(len=26) :: abc
  character(len=40) :: line
  abc = 'abcdefghijklmnopqrstuvwxyz'
  cnt = 0
  total = 0
  flip = .false.
  k = -3
  do i = -6, 6
    j = i * i - 7
    flip = .not. flip
    ! Orders of a register against constants, another register and memory.
    if (i > -2) cnt(1) = cnt(1) + 1
    if (i <= j) cnt(2) = cnt(2) + 1
    if (j >= k) cnt(3) = cnt(3) + 1
    if (i /= 0 .and. j < 0) cnt(4) = cnt(4) + 1
    if (flip) cnt(5) = cnt(5) + i
    if (.not. flip .and. i == -k) cnt(6) = cnt(6) + 100
    if (total > j) cnt(7) = cnt(7) + 1
    ! Division and remainder by registers, shifts by a register.
    if (i /= 0) then
      q = j / i + mod(j, i) * 10 + ishft(abs(j), abs(i) - 3) + ishft(1024, -abs(i))
    else
      q = ishft(j, 2)
    end if
    select case (i)
    case (:-4)
      q = q + 1000
    case (-1:1)
      q = q - 1000
    case (5)
      q = q * 2
    case default
      q = q + max(i, j, k) - min(i, j)
    end select
    total = total + q + twice(i + 1) - twice(j)
    k = k + 1
    write (line, '(i4, i6, 1x, a)') i, q, abc(i + 7:i + 9) // abc(j / 7 + 10:j / 7 + 10)
    print '(a)', trim(line)
  end do
  print '(7i5)', cnt
end subroutine
