#!/usr/bin/env python3
"""Run time of a two-loop stream kernel that loop fusion merges: the first
loop writes A from B and C, the second reads A at the same index to write
D, so the fused loop reads A while it is still in a register or the cache.
The kernel is compiled by yf90 at -O with fusion on and off
(-qtrans=nofuse), and by gfortran -O2 where it is installed; each program
runs three times and the best processor time is printed with the ratio
off/on.  The outputs must agree.

  fusionbench.py BUILD_DIR"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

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


def best_time(exe, cwd):
    best, out = None, None
    for _ in range(3):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        r = subprocess.run([exe], cwd=cwd, capture_output=True, text=True, timeout=600)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        best = t if best is None else min(best, t)
        out = r.stdout
    return best, out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    gfortran = shutil.which("gfortran")
    with tempfile.TemporaryDirectory(prefix="yf90-fusion-") as work:
        for name, text in KERNELS.items():
            src = os.path.join(work, name + ".f90")
            with open(src, "w") as f:
                f.write(text)
            runs = [("fusion on", [yf90, "-O"]), ("fusion off", [yf90, "-O", "-qtrans=nofuse"])]
            if gfortran:
                runs.append(("gfortran -O2", [gfortran, "-O2"]))
            times, outputs = [], []
            for label, cmd in runs:
                exe = os.path.join(work, "%s_%d" % (name, len(times)))
                c = subprocess.run(cmd + ["-o", exe, src], cwd=work, capture_output=True, text=True)
                if c.returncode != 0 or not os.path.exists(exe):
                    print("%s: %s failed to compile:\n%s" % (name, label, c.stdout + c.stderr))
                    return 1
                t, out = best_time(exe, work)
                times.append((label, t))
                outputs.append(out)
            same = all(o == outputs[0] for o in outputs)
            line = ", ".join("%s %.3f s" % (l, t) for l, t in times)
            ratio = times[1][1] / times[0][1] if times[0][1] > 0 else 0.0
            print("fusion %s: %s; off/on %.2f%s" % (name, line, ratio, "" if same else "; OUTPUTS DIFFER"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
