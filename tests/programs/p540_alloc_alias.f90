! Loops over allocatable arrays, which the optimizing code generator takes
! to overlap no other array: plain element-wise loops, a recurrence inside
! one array, a TARGET array that a pointer to its own section updates in
! the same loop, a host array changed by an internal procedure inside the
! loop, arrays given to a procedure as actual arguments, a module array
! (also changed by the module's procedure inside a loop that reads it),
! arrays allocated again between loops, and a matrix multiply in the
! cache-hostile I/J/K order that the optimizer reorders and blocks.
! Values are small multiples of 1/2, so every sum is exact.
module p540_m
  implicit none
  real(8), allocatable :: mod_arr(:)
contains
  subroutine set_mod(i, v)
    integer, intent(in) :: i
    real(8), intent(in) :: v
    mod_arr(i) = v
  end subroutine
end module

program p540_alloc_alias
  use p540_m
  implicit none
  integer, parameter :: n = 37
  real(8), allocatable :: a(:), b(:), c(:), w(:)
  real(8), allocatable, target :: t(:)
  real(8), pointer :: p(:)
  real(8), allocatable :: x(:,:), y(:,:), z(:,:)
  integer :: i, j, k, m

  allocate(a(n), b(n), c(n), w(n), t(n))
  do i = 1, n
    a(i) = mod(i, 7) * 0.5d0
    b(i) = mod(3 * i, 5) - 2.0d0
  end do

  ! Element-wise.
  do i = 1, n
    c(i) = a(i) + 2 * b(i)
  end do
  print '(a, 3f8.2)', 'plain', c(1), c(n), sum(c)

  ! A recurrence inside one array: each element needs the one before.
  c(1) = 1
  do i = 2, n
    c(i) = c(i - 1) + a(i)
  end do
  print '(a, 3f8.2)', 'chain', c(2), c(n), sum(c)

  ! A pointer to a section of a TARGET, updated in the same loop that
  ! reads the TARGET: p(i) is t(i+1).
  t = 0
  t(1) = 1
  p => t(2:n)
  do i = 1, n - 1
    p(i) = t(i) + a(i)
  end do
  print '(a, 3f8.2)', 'target', t(2), t(n), sum(t)

  ! An internal procedure changes the host's array inside the loop.
  w = 1
  do i = 1, n
    call bump(i)
    c(i) = w(i) + a(i)
  end do
  print '(a, 3f8.2)', 'host', c(1), c(n), sum(c)

  ! Actual arguments.
  call add_into(c, a, b, n)
  print '(a, 3f8.2)', 'args', c(1), c(n), sum(c)

  ! A module array beside a local one.
  allocate(mod_arr(n))
  mod_arr = 0.5d0
  do i = 1, n
    mod_arr(i) = mod_arr(i) + a(i)
    c(i) = mod_arr(i) - b(i)
  end do
  print '(a, 3f8.2)', 'module', mod_arr(n), c(n), sum(c)
  ! The module's procedure changes the module array between two reads.
  do i = 1, n
    c(i) = mod_arr(i)
    call set_mod(i, c(i) + a(i))
    c(i) = c(i) + mod_arr(i)
  end do
  print '(a, 3f8.2)', 'modproc', mod_arr(n), c(n), sum(c)

  ! Allocated again, at another size, between two loops.
  deallocate(a, c)
  allocate(a(2 * n), c(2 * n))
  do i = 1, 2 * n
    a(i) = mod(i, 3) * 0.5d0
  end do
  do i = 1, 2 * n
    c(i) = a(i) * 2
  end do
  print '(a, 3f8.2)', 'again', c(1), c(2 * n), sum(c)

  ! I/J/K matrix multiply.
  m = 45
  allocate(x(m, m), y(m, m), z(m, m))
  do j = 1, m
    do i = 1, m
      x(i, j) = mod(i + j, 7) * 0.5d0
      y(i, j) = mod(i - j + m, 5) * 0.5d0
      z(i, j) = 0
    end do
  end do
  do i = 1, m
    do j = 1, m
      do k = 1, m
        z(i, j) = z(i, j) + x(i, k) * y(k, j)
      end do
    end do
  end do
  print '(a, 3f10.2)', 'matmul', z(1, 1), z(m, m), sum(z)
  print '(a)', 'OK'

contains
  subroutine bump(k)
    integer, intent(in) :: k
    w(k) = w(k) + k
  end subroutine

  subroutine add_into(u, v, s, len)
    integer, intent(in) :: len
    real(8), intent(inout) :: u(len)
    real(8), intent(in) :: v(len), s(len)
    real(8), allocatable :: tmp(:)
    integer :: q
    allocate(tmp(len))
    do q = 1, len
      tmp(q) = v(q) * s(q)
    end do
    do q = 1, len
      u(q) = u(q) + tmp(q)
    end do
  end subroutine
end program
