#!/usr/bin/env python3
"""Run time of loop nests that the Transformer's passes change: each kernel
is compiled by yf90 at -O with its passes off and on (parallel and
coalescing passes: -qasti=par:coalesce; unrolling and scalar replacement:
-qtrans=unroll:scalarreplace against -qtrans=nounroll:noscalarreplace),
and by gfortran -O2 where it is installed;
each program runs three times and the best processor time is printed with
the ratios on/off and on/gfortran.  The outputs must agree.

  transbench.py BUILD_DIR"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

KERNELS = {
    # Both loops free: one coalesced parallel loop.
    "init2d": """\
program k_init2d
  implicit none
  integer, parameter :: n = 600
  real(8) :: a(n, n), s
  integer :: i, j, rep
  s = 0.0d0
  do rep = 1, 60
    do i = 1, n
      do j = 1, n
        a(j, i) = dble(i + j + rep)
      end do
    end do
    s = s + a(7, 9)
  end do
  print '(f20.3)', s + sum(a)
end program k_init2d
""",
    # Carried by the outer loop: the inner loop goes outside, in parallel.
    "sweep": """\
program k_sweep
  implicit none
  integer, parameter :: n = 600
  real(8) :: a(0:n, n)
  integer :: i, j, rep
  a = 1.0d0
  do rep = 1, 40
    do i = 1, n
      do j = 1, n
        a(i, j) = a(i - 1, j) * 0.5d0 + dble(j)
      end do
    end do
  end do
  print '(f20.3)', sum(a)
end program k_sweep
""",
    # Three free loops coalesced into one.
    "init3d": """\
program k_init3d
  implicit none
  integer, parameter :: n = 80
  real(8) :: c(n, n, n)
  integer :: i, j, k, rep
  do rep = 1, 20
    do k = 1, n
      do j = 1, n
        do i = 1, n
          c(i, j, k) = dble(i + 2 * j + 3 * k + rep)
        end do
      end do
    end do
  end do
  print '(f20.3)', sum(c)
end program k_init3d
""",
    # Unrolling and scalar replacement: Y(I) stays in a register across the
    # unrolled J loop.
    "matvec": """\
program k_matvec
  implicit none
  integer, parameter :: n = 500
  real(8) :: a(n, n), x(n), y(n)
  integer :: i, j, rep, m
  m = n
  do j = 1, n
    x(j) = dble(j) / n
    do i = 1, n
      a(i, j) = dble(mod(i + j, 7))
    end do
  end do
  y = 0.0d0
  do rep = 1, 40
    do j = 1, m
      do i = 1, m
        y(i) = y(i) + a(i, j) * x(j)
      end do
    end do
  end do
  print '(f24.3)', sum(y)
end program k_matvec
""",
    # A reduction: one accumulator per unrolled copy.
    "dot": """\
program k_dot
  implicit none
  integer, parameter :: n = 200000
  real(8) :: x(n), y(n), s
  integer :: i, rep, m
  m = n
  do i = 1, n
    x(i) = dble(mod(i, 13))
    y(i) = dble(mod(i, 5))
  end do
  s = 0.0d0
  do rep = 1, 300
    do i = 1, m
      s = s + x(i) * y(i)
    end do
  end do
  print '(f24.3)', s
end program k_dot
""",
}

# The options that switch a kernel's passes off and on (beside -O).
FLAGS = {
    "matvec": (["-qtrans=nounroll:noscalarreplace"], ["-qtrans=unroll:scalarreplace"]),
    "dot": (["-qtrans=nounroll:noscalarreplace"], ["-qtrans=unroll:scalarreplace"]),
}


def cpu_run(exe, cwd):
    best = None
    out = None
    for _ in range(3):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        r = subprocess.run([exe], cwd=cwd, capture_output=True, text=True, timeout=300)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        best = t if best is None else min(best, t)
        out = r.stdout
    return best, out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.join(os.path.abspath(build), "yf90")
    gfortran = shutil.which("gfortran")
    failed = False
    with tempfile.TemporaryDirectory(prefix="yf90-transbench-") as work:
        for name, src in KERNELS.items():
            path = os.path.join(work, name + ".f90")
            with open(path, "w") as f:
                f.write(src)
            off, on = FLAGS.get(name, ([], ["-qasti=par:coalesce"]))
            builds = [("off", [yf90, "-O"] + off), ("on", [yf90, "-O"] + on)]
            if gfortran:
                builds.append(("gfortran", [gfortran, "-O2", "-w"]))
            times, outs = {}, {}
            for label, cmd in builds:
                exe = os.path.join(work, "%s_%s" % (name, label))
                c = subprocess.run(cmd + [path, "-o", exe], cwd=work, capture_output=True, text=True)
                if not os.path.exists(exe):
                    print("%s: %s build failed\n%s%s" % (name, label, c.stdout, c.stderr))
                    failed = True
                    break
                times[label], outs[label] = cpu_run(exe, work)
            if len(times) != len(builds):
                continue
            same = len(set(outs.values())) == 1
            line = "transformer %-7s off %.3f s  on %.3f s  on/off %.2f" % (
                name, times["off"], times["on"], times["on"] / max(times["off"], 1e-9))
            if "gfortran" in times:
                line += "  gfortran -O2 %.3f s  on/gfortran %.2f" % (
                    times["gfortran"], times["on"] / max(times["gfortran"], 1e-9))
            print(line + ("" if same else "  OUTPUTS DIFFER"))
            failed = failed or not same
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
