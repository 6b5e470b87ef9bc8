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
  integer :: iv(5), i, j, k

  ! the pointer against itself, element for element
  call reset
  p => w(1:20:2)
  p = p * 2 + 1
  call show('self strided')
  p => w(19:1:-3)
  p = p - p / 3
  call show('self reversed')
  p => v
  p = p + lbound(p, 1) * 100 + size(p)
  write (*, '(a14, 12i5)') 'self whole lb', v
  k = 3
  p = p * k
  write (*, '(a14, 12i5)') 'self scalar', v

  ! itself shifted: the right side must be read before anything is stored
  call reset
  p => w(2:20:2)
  p(2:10) = p(1:9)
  call show('shift up')
  call reset
  p(1:9) = p(2:10) + 1
  call show('shift down')
  call reset
  p = p(10:1:-1)
  call show('reverse')
  call reset
  p = p + p(3)
  call show('own element')
  call reset
  p(2:10:2) = p(1:9:2) * 10
  call show('odd to even')

  ! an alias and the target
  call reset
  p => w(3:20:3)
  q => p
  p(2:6) = q(1:5)
  call show('alias shift')
  call reset
  q => w(4:20:3)
  p = q(1:6) + p
  call show('overlap other')
  call reset
  p => w(20:1:-1)
  p = w
  call show('target reversed')
  call reset
  p => w(1:10)
  w(2:11) = p
  call show('target shift')

  ! vector subscripts
  call reset
  p => w(1:10:2)
  iv = (/ 5, 1, 4, 2, 3 /)
  p(iv) = p(:)
  call show('vector left')
  call reset
  p = p(iv) + 1
  call show('vector right')

  ! WHERE over the pointer
  call reset
  p => w(2:20:3)
  where (mod(p, 3) == 0)
    p = p / 3
  elsewhere
    p = p * 2 + 1
  end where
  call show('where self')
  call reset
  where (p(1:6) > 10) p(2:7) = p(1:6)
  call show('where shift')

  ! two dimensions
  b = reshape((/ (i, i = 1, 30) /), (/ 6, 5 /))
  p2 => b(1:6:2, 5:1:-1)
  p2 = p2 * 3 - 1
  p2(:, 2:5) = p2(:, 1:4)
  write (*, '(a14, 6i5)') ('2-d', b(:, j), j = 1, 5)

contains

  subroutine reset
    w = (/ (i * i, i = 1, 20) /)
    v = (/ (i, i = -3, 8) /)
  end subroutine

  subroutine show(what)
    character(*) :: what
    write (*, '(a14, 10i5 / 14x, 10i5)') what, w
  end subroutine
end program
