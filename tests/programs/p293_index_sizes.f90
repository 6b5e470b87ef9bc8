! Elements of every size reached through loop indexes: INTEGER*1, *2, *4,
! REAL*4, *8, COMPLEX*16, CHARACTER of lengths 1 and 3 and derived types
! of odd sizes, forward and backward, with offsets, strides and two
! dimensions.
program p293_index_sizes
  call work
  print '(a)', 'OK'
end program

! The locals of a subroutine, whose indexes live in registers.
subroutine work
  implicit none
  type odd3
    sequence
    character(len=3) :: c
  end type
  type odd7
    sequence
    character(len=5) :: c
    integer(1) :: a, b
  end type
  integer, parameter :: n = 9
  integer(1) :: i1(n)
  integer(2) :: i2(n)
  integer(4) :: i4(n), m2(3, n)
  real(4) :: r4(n)
  real(8) :: r8(n)
  complex(8) :: z(n)
  character(len=1) :: c1(n)
  character(len=3) :: c3(n)
  type(odd3) :: t3(n)
  type(odd7) :: t7(n)
  integer :: i, j, k, s
  do i = 1, n
    i1(i) = int(i - 5, 1)
    i2(i) = int(i * 300 - 1500, 2)
    i4(i) = i * 100000 - 300000
    r4(i) = i * 0.5
    r8(i) = i * 0.25d0
    z(i) = cmplx(i, -i, 8)
    c1(i) = achar(iachar('a') + i - 1)
    c3(i) = achar(iachar('A') + i - 1) // achar(iachar('0') + i) // achar(iachar('z') - i)
    t3(i)%c = c3(i)(3:3) // c3(i)(1:2)
    t7(i)%c = repeat(c1(i), 5)
    t7(i)%a = int(i, 1)
    t7(i)%b = int(-i, 1)
    do j = 1, 3
      m2(j, i) = 10 * i + j
    end do
  end do
  ! Backward, each element from its neighbour.
  do i = n, 2, -1
    i1(i) = i1(i) - i1(i - 1)
    i2(i) = i2(i) + i2(i - 1)
    i4(i) = i4(i) - i4(i - 1) + i
    r4(i) = r4(i) * r4(i - 1)
    r8(i) = r8(i) - r8(i - 1) * 2.0d0
    z(i) = z(i) * z(i - 1)
    c1(i) = c1(i - 1)
    c3(i) = c3(i - 1)(2:3) // c3(i)(1:1)
    t3(i)%c = t3(i - 1)%c
    t7(i)%a = t7(i)%a + t7(i - 1)%b
  end do
  print '(9i5)', i1
  print '(9i7)', i2
  print '(9i8)', i4
  print '(9f9.2)', r4
  print '(9f7.2)', r8
  print '(4(2f9.1))', z(1:4)
  print '(9a2)', c1
  print '(9a4)', c3
  print '(9(1x,a3))', t3
  print '(9i4)', t7%a, t7%b
  print '(9(1x,a5))', (t7(i)%c, i = 1, n)
  ! Strides, negative and positive, through sections and loops.
  s = 0
  do i = n, 1, -2
    s = s + i4(i) / 1000 + i2(i) + i1(i) + int(r8(i)) + iachar(c3(i)(2:2))
  end do
  print '(a, i9)', 'backward by 2', s
  print '(9i5)', i1(n:1:-3), i2(n:1:-4) / 10
  r8(n:2:-2) = r8(1:n-1:2) + 1.0d0
  print '(9f7.2)', r8
  c3(1:n:4) = c3(n:1:-4)
  print '(9a4)', c3
  ! Two dimensions: the inner index scaled, the outer by the column.
  k = 0
  do i = n, 1, -1
    do j = 3, 1, -1
      k = k + m2(j, i) * j
      m2(j, i) = m2(j, i) - k
    end do
  end do
  print '(a, i9, 3i8)', 'columns', k, m2(:, 1)
  do i = 1, n - 1
    z(i) = z(i + 1) + conjg(z(i))
    t7(i) = t7(i + 1)
  end do
  print '(4(2f11.1))', z(5:8)
  print '(9i4)', t7%a
end subroutine
