! HPF: data-mapping directives, INDEPENDENT loops and FORALL.
! units: hpf_main smooth
! options: -qhpf
! kinds: PROCESSORS_DIRECTIVE TEMPLATE_DIRECTIVE DISTRIBUTE_DIRECTIVE ALIGN_DIRECTIVE
! kinds: COMBINED_DIRECTIVE SEQUENCE_DIRECTIVE NO_SEQUENCE_DIRECTIVE INHERIT_DIRECTIVE
! kinds: INDEPENDENT_DIRECTIVE REDISTRIBUTE_DIRECTIVE REALIGN_DIRECTIVE FORALL_CONSTRUCT
program hpf_main
  implicit none
  integer, parameter :: n = 64
  real :: a(n, n), b(n, n), c(n), t(n)
  integer :: i, j, k
!hpf$ processors procs(4), line(2, 2)
!hpf$ template tmpl(n, n), tline(n)
!hpf$ distribute tmpl(block, cyclic(2)) onto line
!hpf$ distribute (block) onto procs :: tline
!hpf$ align a(i, j) with tmpl(i, j)
!hpf$ align b(:, *) with tmpl(:, 1)
!hpf$ align (i) with tline(i) :: c, t
!hpf$ dynamic, distribute (cyclic) :: t
!hpf$ sequence :: i
!hpf$ no sequence
  a = 0.0
  b = 1.0
!hpf$ independent, new (j)
  do i = 1, n
    do j = 1, n
      a(i, j) = b(j, i) + real(i)
    end do
  end do
  forall (i = 1:n, j = 1:n, a(i, j) > 0.0)
    b(i, j) = a(i, j) * 2.0
  end forall
!hpf$ independent
  forall (i = 2:n - 1:2)
    c(i) = (c(i - 1) + c(i + 1)) / 2.0
    t(i) = c(i)
  end forall
!hpf$ redistribute t(block)
!hpf$ realign c(i) with tline(n - i + 1)
  call smooth(c, n)
end program hpf_main

subroutine smooth(x, m)
  integer, intent(in) :: m
  real, intent(inout) :: x(m)
!hpf$ inherit x
  integer :: k
  x(2) = x(1)
end subroutine smooth
