! Array assignment and WHERE over arrays held by descriptors, whose element
! addresses inside the compiler's loops come from values computed once
! before them: allocatable arrays with lower bounds other than 1, 2-D
! arrays and their sections, pointers to strided sections (re-pointed in
! a DO around the WHERE), assumed-shape dummy sections, zero-extent and
! empty-section arrays, WHERE with ELSEWHERE, reductions, vector
! subscripts, module and host arrays, and elements of several types.
module hoisted_data
  implicit none
  real(8), allocatable :: gm(:)
contains
  subroutine masked(a, b, c)
    real(8), intent(in) :: a(:), b(:)
    real(8), intent(inout) :: c(:)
    where (a > 2.0d0)
      c = a - b
    elsewhere
      c = a + b * 0.5d0
    end where
  end subroutine

  subroutine twod(x, y)
    integer, intent(inout) :: x(:,:)
    integer, intent(in) :: y(:,:)
    x = x + 10 * y
    x(1, :) = y(:, 1)
  end subroutine

  subroutine bump_module(n)
    integer, intent(in) :: n
    gm(2:n) = gm(1:n-1) + 1.0d0
  end subroutine
end module

program p145_hoisted_addr
  use hoisted_data
  implicit none
  real(8), allocatable :: a(:), b(:), c(:)
  real(8), allocatable :: m(:,:), q(:,:)
  real(8), allocatable, target :: x(:), y(:)
  real(8), pointer :: p(:), pm(:,:)
  real(8), allocatable :: z(:)
  integer, allocatable :: ia(:,:), ib(:,:), iv(:), w(:)
  complex(8), allocatable :: ca(:)
  logical, allocatable :: la(:)
  integer(2), allocatable :: sa(:)
  real(8) :: s
  integer :: i, j, k, n

  n = 12
  allocate(a(-3:8), b(n), c(0:n-1))
  a = (/ (real(i, 8), i = 1, n) /)
  b = 0.5d0
  c = 0.0d0
  where (a > 6.0d0)
    c = a * 2.0d0 - b
  elsewhere
    c = -a
  end where
  print '(6f8.2)', c
  a(-1:7:2) = a(-3:5:2) + c(0:8:2)
  print '(6f8.2)', a

  ! 2-D arrays, whole, sections and one row from a column
  allocate(m(0:3, 2:6), q(4, 5))
  do j = 1, 5
    do i = 1, 4
      q(i, j) = i * 10 + j
    end do
  end do
  m = q * 0.5d0
  m(1:3, 3:6:3) = m(1:3, 3:6:3) + q(2:4, 1:2)
  print '(5f8.2)', transpose(m)
  do j = 2, 4
    m(j - 1, 3:6) = q(:, j + 1)
  end do
  print '(5f8.2)', transpose(m)

  ! pointers to strided sections, re-pointed in a DO around the WHERE
  allocate(x(30))
  x = (/ (real(mod(i * 7, 11), 8) - 5.0d0, i = 1, 30) /)
  do k = 1, 3
    p => x(k:30:k + 1)
    where (p > 0.0d0)
      p = p + k
    elsewhere
      p = p - 10 * k
    end where
  end do
  print '(10f7.1)', x
  allocate(pm(-1:1, 3))
  pm = 1.0d0
  pm(0, :) = x(1:3)
  pm(:, 2) = pm(:, 2) * 3.0d0
  print '(3f7.1)', pm

  ! a pointer to a whole array of lower bound -2
  allocate(y(-2:5))
  y = (/ (real(i, 8) - 3.0d0, i = 1, 8) /)
  p => y
  where (p > 0.0d0) p = p * 2.0d0
  p(-1:3:2) = p(0:4:2) + 1.0d0
  print '(8f7.1)', y, real(lbound(p), 8)

  ! assumed-shape dummy sections
  call masked(a(-3:8:2), b(1:n:2), c(1:11:2))
  print '(6f8.2)', c
  allocate(ia(3, 4), ib(4, 3))
  ia = reshape((/ (i, i = 1, 12) /), (/ 3, 4 /))
  ib = reshape((/ (i * 2, i = 1, 12) /), (/ 4, 3 /))
  call twod(ia(:, 2:4), ib(2:4, :))
  print '(4i6)', ia

  ! zero extent and empty sections: nothing is touched
  allocate(z(0))
  z = z + 1.0d0
  where (z > 0.0d0) z = -z
  a(5:4) = 99.0d0
  c(3:2:1) = a(8:7)
  p => x(20:10)
  p = 7.0d0
  print *, size(z), sum(a), sum(c), sum(x)

  ! a reduction, vector subscripts
  s = sum(a * b(1:n))
  print '(f10.3)', s
  allocate(iv(4), w(n))
  iv = (/ 3, 1, 4, 2 /)
  w = 0
  w(iv) = iv * 100
  w(iv + 4) = w(iv) + 1
  print '(12i5)', w

  ! module arrays, several element types
  allocate(gm(6))
  gm = 1.0d0
  call bump_module(6)
  print '(6f6.1)', gm
  allocate(ca(4), la(4), sa(4))
  ca = (/ (cmplx(i, -i, 8), i = 1, 4) /)
  ca = ca * (0.0d0, 1.0d0)
  la = real(ca) > 2.0d0
  sa = 3
  where (la) sa = sa * 7_2
  print '(4(2f5.1,1x))', ca
  print '(4l2, 4i4)', la, sa
  call host_sweep()
  print '(a)', 'OK'
contains
  subroutine host_sweep()
    ! the host's allocatable arrays
    b = b + a(-3:8)
    where (b > 5.0d0) b = 5.0d0
    print '(6f8.2)', b
  end subroutine
end program
