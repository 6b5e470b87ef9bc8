#!/usr/bin/env python3
"""Run time of a call-heavy kernel (small external procedures called in
loops) linked with automatic inlining (-qipa=low -qautoinline) and
without it (-qipa=low), both at -O.  The two programs run in turn, in
pairs (11 by default), and the figure is the median of the ratios of
their processor times.  Checks that both print the same.

  inlinebench.py [BUILD [PAIRS]]"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kernelbench import median, quantile, run_pairs  # noqa: E402

KERNEL = """\
program k_calls
  implicit none
  integer, parameter :: n = 2000
  real(8) :: x(n), s, axpy1
  integer :: i, rep, k
  external axpy1
  do i = 1, n
    x(i) = dble(i) / n
  end do
  s = 0.0d0
  k = 0
  do rep = 1, 20000
    do i = 1, n
      s = s + axpy1(2.0d0, x(i), s)
      call count1(k)
    end do
    s = s * 1.0d-3
  end do
  print '(f20.6, i12)', s, k
end program k_calls
real(8) function axpy1(a, x, y)
  real(8) a, x, y
  axpy1 = a * x + y * 1.0d-9
end
subroutine count1(k)
  integer k
  k = k + 1
end
"""


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-ibench-")
    try:
        exes = []
        for tag, flags in (("i", ["-O", "-qipa=low", "-qautoinline"]), ("c", ["-O", "-qipa=low"])):
            d = os.path.join(work, tag)
            os.mkdir(d)
            open(os.path.join(d, "k.f90"), "w").write(KERNEL)
            c = subprocess.run([yf90] + flags + ["k.f90", "-o", "k"], cwd=d, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            if c.returncode != 0:
                print("inline kernel: yf90 %s fails" % " ".join(flags))
                return 1
            exes.append(os.path.join(d, "k"))
        times, ratios, outs = run_pairs([exes[1], exes[0]], work, pairs)
        times = (times[1], times[0])
        outs = [outs[1], outs[0]]
        print("kernel calls: inlined %.3f s, calls %.3f s (medians of %d): inlining is %.2f times as fast "
              "(half of the pairs %.2f .. %.2f)%s" % (
                  median(times[0]), median(times[1]), pairs, median(ratios) if ratios else 0.0,
                  quantile(ratios, 0.25) if ratios else 0.0, quantile(ratios, 0.75) if ratios else 0.0,
                  "" if outs[0] == outs[1] else " (outputs differ)"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
