! Array assignments and WHERE whose two sides go through one pointer to a
! section of a TARGET array (strided, reversed, 2-D, whole with lower
! bounds other than 1): the pointer against itself element for element
! (no temporary needed), itself shifted or reversed (needs one), against
! an alias of it, against its target, with a vector subscript, with one
! of its elements, its bounds and a local scalar read on the right, under
! WHERE.
program p208_ptrself
  implicit none
  integer, target :: w(20), v(-3:8), b(6, 5)
  integer, pointer :: p(:), q(:), p2(:, :)
  integer :: iv(5), i, j, k, nbad
  integer :: o(20), r(20), ov(-3:8), rv(-3:8), ob(6, 5), rb(6, 5)
  ! Each case sets r to what its assignment must give, from the values o
  ! it starts from, element by element; show compares it with w.
  nbad = 0

  ! the pointer against itself, element for element
  call reset
  p => w(1:20:2)
  do i = 1, 10
    r(2*i-1) = o(2*i-1) * 2 + 1
  end do
  p = p * 2 + 1
  call show('self strided')
  o = w
  r = o
  p => w(19:1:-3)
  do i = 19, 1, -3
    r(i) = o(i) - o(i) / 3
  end do
  p = p - p / 3
  call show('self reversed')
  p => v
  ov = v
  rv = ov - 300 + 12
  p = p + lbound(p, 1) * 100 + size(p)
  write (*, '(a14, 12i5)') 'self whole lb', v
  if (any(v /= rv)) nbad = nbad + 1
  k = 3
  rv = v * 3
  p = p * k
  write (*, '(a14, 12i5)') 'self scalar', v
  if (any(v /= rv)) nbad = nbad + 1

  ! itself shifted: the right side must be read before anything is stored
  call reset
  p => w(2:20:2)
  do i = 2, 10
    r(2*i) = o(2*i-2)
  end do
  p(2:10) = p(1:9)
  call show('shift up')
  call reset
  do i = 1, 9
    r(2*i) = o(2*i+2) + 1
  end do
  p(1:9) = p(2:10) + 1
  call show('shift down')
  call reset
  do i = 1, 10
    r(2*i) = o(22-2*i)
  end do
  p = p(10:1:-1)
  call show('reverse')
  call reset
  do i = 1, 10
    r(2*i) = o(2*i) + o(6)
  end do
  p = p + p(3)
  call show('own element')
  call reset
  do i = 1, 5
    r(4*i) = o(4*i-2) * 10
  end do
  p(2:10:2) = p(1:9:2) * 10
  call show('odd to even')

  ! an alias and the target
  call reset
  p => w(3:20:3)
  q => p
  do i = 2, 6
    r(3*i) = o(3*i-3)
  end do
  p(2:6) = q(1:5)
  call show('alias shift')
  call reset
  q => w(4:20:3)
  do i = 1, 6
    r(3*i) = o(3*i+1) + o(3*i)
  end do
  p = q(1:6) + p
  call show('overlap other')
  call reset
  p => w(20:1:-1)
  do i = 1, 20
    r(21-i) = o(i)
  end do
  p = w
  call show('target reversed')
  call reset
  p => w(1:10)
  do i = 1, 10
    r(i+1) = o(i)
  end do
  w(2:11) = p
  call show('target shift')

  ! vector subscripts
  call reset
  p => w(1:10:2)
  iv = (/ 5, 1, 4, 2, 3 /)
  do i = 1, 5
    r(2*iv(i)-1) = o(2*i-1)
  end do
  p(iv) = p(:)
  call show('vector left')
  call reset
  do i = 1, 5
    r(2*i-1) = o(2*iv(i)-1) + 1
  end do
  p = p(iv) + 1
  call show('vector right')

  ! WHERE over the pointer
  call reset
  p => w(2:20:3)
  do i = 2, 20, 3
    if (mod(o(i), 3) == 0) then
      r(i) = o(i) / 3
    else
      r(i) = o(i) * 2 + 1
    end if
  end do
  where (mod(p, 3) == 0)
    p = p / 3
  elsewhere
    p = p * 2 + 1
  end where
  call show('where self')
  call reset
  do i = 1, 6
    if (o(3*i-1) > 10) r(3*i+2) = o(3*i-1)
  end do
  where (p(1:6) > 10) p(2:7) = p(1:6)
  call show('where shift')

  ! two dimensions
  b = reshape((/ (i, i = 1, 30) /), (/ 6, 5 /))
  p2 => b(1:6:2, 5:1:-1)
  rb = b
  rb(1:6:2, :) = rb(1:6:2, :) * 3 - 1
  ob = rb
  do j = 2, 5
    do i = 1, 3
      rb(2*i-1, 6-j) = ob(2*i-1, 7-j)
    end do
  end do
  p2 = p2 * 3 - 1
  p2(:, 2:5) = p2(:, 1:4)
  write (*, '(a14, 6i5)') ('2-d', b(:, j), j = 1, 5)
  if (any(b /= rb)) nbad = nbad + 1
  if (nbad == 0) print '(a)', 'OK'

contains

  subroutine reset
    w = (/ (i * i, i = 1, 20) /)
    v = (/ (i, i = -3, 8) /)
    o = w
    r = w
  end subroutine

  subroutine show(what)
    character(*) :: what
    write (*, '(a14, 10i5 / 14x, 10i5)') what, w
    if (any(w /= r)) then
      nbad = nbad + 1
      write (*, '(a14, 10i5 / 14x, 10i5)') 'expected', r
    end if
  end subroutine
end program
