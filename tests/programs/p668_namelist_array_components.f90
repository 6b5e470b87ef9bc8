! NAMELIST groups with structures whose components are arrays (REAL,
! INTEGER, CHARACTER, two-dimensional, in a nested structure): written
! to a scratch file and read back, and read from hand-written input
! that names whole components and elements.
program p668
  implicit none
  type page
    real :: v(2)
    integer :: n
  end type
  type box
    integer :: k(2,2)
    character(len=3) :: tag(2)
    type(page) :: p
  end type
  type(page) :: plot
  type(box) :: b
  type(page) :: pages(2)
  integer :: u, bad
  namelist / params / plot, b, pages
  bad = 0
  u = 21
  plot%v = (/ 1.5, -2.0 /)
  plot%n = 3
  b%k = reshape((/ 1, 2, 3, 4 /), (/ 2, 2 /))
  b%tag(1) = 'ab'
  b%tag(2) = 'xyz'
  b%p%v = (/ 0.25, 8.0 /)
  b%p%n = -1
  pages(1) = page((/ 10.0, 20.0 /), 1)
  pages(2) = page((/ 30.0, 40.0 /), 2)
  open (u, status='scratch', form='formatted')
  write (u, nml=params)
  rewind (u)
  call clear
  read (u, nml=params)
  call show('read back')
  if (any(plot%v /= (/ 1.5, -2.0 /)) .or. plot%n /= 3) bad = bad + 1
  if (any(b%k /= reshape((/ 1, 2, 3, 4 /), (/ 2, 2 /))) .or. b%tag(2) /= 'xyz') bad = bad + 1
  if (any(b%p%v /= (/ 0.25, 8.0 /)) .or. b%p%n /= -1) bad = bad + 1
  if (pages(2)%v(1) /= 30.0 .or. pages(1)%v(2) /= 20.0 .or. pages(2)%n /= 2) bad = bad + 1
  rewind (u)
  write (u, '(a)') ' &params plot%v = 7.0 8.5, b%k(2,1) = 20, b%tag(1) = ''q'',', &
                   ' b%p%v(2) = -3.0 /'
  rewind (u)
  read (u, nml=params)
  call show('by name')
  if (any(plot%v /= (/ 7.0, 8.5 /)) .or. b%k(2,1) /= 20 .or. b%k(1,2) /= 3) bad = bad + 1
  if (b%tag(1) /= 'q' .or. b%p%v(1) /= 0.25 .or. b%p%v(2) /= -3.0) bad = bad + 1
  close (u)
  if (bad == 0) then
    print '(a)', 'OK'
  else
    print '(a, i3)', 'FAILED', bad
  end if
contains
  subroutine clear
    plot%v = 0
    plot%n = 0
    b%k = 0
    b%tag = ' '
    b%p%v = 0
    b%p%n = 0
    pages(1) = page((/ 0.0, 0.0 /), 0)
    pages(2) = pages(1)
  end subroutine clear
  subroutine show(what)
    character(len=*), intent(in) :: what
    print '(a)', what
    print '(2f8.3, i4)', plot%v, plot%n
    print '(4i4, 2(1x, a3), 2f8.3, i4)', b%k, b%tag, b%p%v, b%p%n
    print '(2(2f8.3, i4))', pages
  end subroutine show
end program p668
