#!/usr/bin/env python3
"""Run time of a two-loop stream kernel that loop fusion merges: the first
loop writes A from B and C, the second reads A at the same index to write
D, so the fused loop reads A while it is still in a register or the cache.
The kernel is compiled by yf90 at -O with fusion on and off
(-qtrans=nofuse), and by gfortran -O2 where it is installed; each program
runs three times and the best processor time is printed with the ratio
off/on.  The outputs must agree.

  fusionbench.py BUILD_DIR"""
import sys

from localitybench import compare

KERNELS = {
    "stream2": """\
program k_stream2
  implicit none
  integer, parameter :: n = 2000000
  real(8), allocatable :: a(:), b(:), c(:), d(:)
  integer :: i, rep
  allocate (a(n), b(n), c(n), d(n))
  do i = 1, n
    b(i) = dble(mod(i, 97))
    c(i) = dble(mod(i, 89)) * 0.5d0
  end do
  do rep = 1, 40
    call step(a, b, c, d, n, dble(rep))
  end do
  print '(f24.3)', sum(d) + sum(a)
end program k_stream2
subroutine step(a, b, c, d, n, s)
  integer n, i
  real(8) a(n), b(n), c(n), d(n), s
  do i = 1, n
    a(i) = b(i) + s * c(i)
  end do
  do i = 1, n
    d(i) = a(i) * 0.5d0 + b(i)
  end do
end subroutine
""",
}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    return compare(build, KERNELS, "fusion", ("fusion on", ["-O"]), ("fusion off", ["-O", "-qtrans=nofuse"]),
                   "yf90-fusion-")


if __name__ == "__main__":
    sys.exit(main())
