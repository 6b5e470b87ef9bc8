! Arrays that padding must leave in their declared layout, beside one it
! may pad: a host array that an internal procedure writes whole, and a
! local array of a later module procedure that is passed to a dummy
! argument; the files written and the sums read back must be those of the
! declared layout.
module later
  implicit none
contains
  subroutine first(s)
    real(8), intent(out) :: s
    real(8) :: p(1024,50)
    integer :: i, j
    do j = 1, 50
      do i = 1, 1024
        p(i,j) = i + j
      end do
    end do
    s = p(1024,50) + p(7,3)
  end subroutine

  subroutine second(s)
    real(8), intent(out) :: s
    real(8) :: q(1024,50)
    integer :: i, j
    do j = 1, 50
      do i = 1, 1024
        q(i,j) = i - j
      end do
    end do
    call total(q, 1024*50, s)
  end subroutine

  subroutine total(v, n, s)
    integer, intent(in) :: n
    real(8), intent(in) :: v(n)
    real(8), intent(out) :: s
    s = v(1025) * 1000 + v(n)
  end subroutine
end module

program p225_pad_storage
  use later
  implicit none
  real(8) :: a(1024,60), back(1024*60), s1, s2
  integer :: i, j, fails
  fails = 0
  do j = 1, 60
    do i = 1, 1024
      a(i,j) = i + 10000*j
    end do
  end do
  call dump
  open(12, file='p225.bin', form='unformatted')
  read(12) back
  close(12, status='delete')
  if (back(1025) /= 20001 .or. back(1024*60) /= 601024) fails = fails + 1
  call first(s1)
  call second(s2)
  print '(a,2f12.1)', 'sums', s1, s2
  if (s1 /= 1084 .or. s2 /= -26) fails = fails + 1
  if (fails == 0) print '(a)', 'OK'
contains
  subroutine dump
    open(12, file='p225.bin', form='unformatted')
    write(12) a
    close(12)
  end subroutine
end program
