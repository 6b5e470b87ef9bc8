! Automatic objects whose bounds or length are inquiries about INTENT(OUT)
! dummies: SIZE, SIZE with DIM, LBOUND, UBOUND, SHAPE and LEN.  Each
! object has its own storage of the right size.
module m603
  implicit none
contains
  subroutine fill1(a)
    integer, intent(out) :: a(:)
    real :: r(size(a))
    r = 0.5
    print *, 'fill1', r
    a = int(10 * r)
  end subroutine fill1

  subroutine fill2(a)
    integer, intent(out) :: a(:, :)
    real :: r(size(a, 1), size(a, 2))
    integer :: i, j
    do j = 1, size(a, 2)
      do i = 1, size(a, 1)
        r(i, j) = 10 * i + j
      end do
    end do
    print *, 'fill2', shape(r), r
    a = int(r) + 100
  end subroutine fill2

  subroutine fill3(a, s)
    integer, intent(out) :: a(:)
    character(*), intent(out) :: s
    integer :: q(lbound(a, 1):ubound(a, 1)), n(size(shape(a)))
    character(len(s)) :: t
    q = 3
    n = 1
    t = 'abcdefgh'
    s = t
    a = q + size(n)
    print *, 'fill3', size(q), len(t), size(n)
  end subroutine fill3

  subroutine fill4(a)
    real, intent(out) :: a(:, :)
    real :: r(size(a, 1), size(a, 2))
    call random_number(r)
    a = r
  end subroutine fill4
end module m603

program p603
  use m603
  implicit none
  integer :: sh(4), m(2, 3), k(5)
  real :: x(3, 7)
  character(5) :: c
  integer :: nbad
  nbad = 0
  call fill1(sh)
  print *, sh
  if (any(sh /= 5)) nbad = nbad + 1
  call fill2(m)
  print *, m
  if (any(m /= reshape((/111, 121, 112, 122, 113, 123/), (/2, 3/)))) nbad = nbad + 1
  call fill3(k, c)
  print *, k, ' ', c
  if (any(k /= 4) .or. c /= 'abcde') nbad = nbad + 1
  x = -1.0
  call fill4(x)
  print *, 'fill4 in [0,1):', all(x >= 0.0 .and. x < 1.0)
  if (.not. all(x >= 0.0 .and. x < 1.0)) nbad = nbad + 1
  if (nbad == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAILED', nbad
  end if
end program p603
