#!/usr/bin/env python3
"""Benchmarks of the semantic analysis, each run as `yf90 -quit=sem` and
measured by the processor time and peak memory of the child:

- a generated source of many subroutines (declarations, DO loops,
  assignments, intrinsic calls), and its half: lines per second and the
  peak memory of each, so that memory can be seen to stay flat in the
  number of units;
- a named constant folded from (/ (i, i = 1, 1000000) /) * 3 + 1;
- 200 program units that each use one variable of a module of 20,000
  variables, the module read once per unit and only the entities used
  converted.
"""
import os
import resource
import subprocess
import sys
import tempfile


def run(yf90, args, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run([yf90] + args, cwd=cwd, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return r.returncode, cpu, after.ru_maxrss


def peak_of(yf90, args, cwd):
    # ru_maxrss of RUSAGE_CHILDREN is the largest child so far; a fresh
    # process per measurement keeps the figures apart.
    code = ("import resource, subprocess, sys\n"
            "r = subprocess.run(sys.argv[1:], capture_output=True)\n"
            "u = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
            "print(u.ru_utime + u.ru_stime, u.ru_maxrss, r.returncode)\n")
    out = subprocess.run([sys.executable, "-c", code, yf90] + args, cwd=cwd, capture_output=True, text=True)
    cpu, rss, rc = out.stdout.split()
    return float(cpu), int(rss), int(rc)


def units(n):
    out = []
    for u in range(n):
        out += [
            "subroutine work%d(a, b, n)" % u,
            "  implicit none",
            "  integer, intent(in) :: n",
            "  real(8), intent(inout) :: a(n), b(n)",
            "  integer :: i",
            "  real(8) :: s",
            "  s = 0.0d0",
        ]
        for k in range(20):
            out += [
                "  do i = 1, n",
                "    a(i) = a(i) * 2.5d0 + b(i) / (1.0d0 + real(i, 8)) - %d.125d-3" % k,
                "    s = s + sqrt(abs(a(i))) + max(b(i), 0.0d0)",
                "  end do",
            ]
        out += ["  b(1) = s", "end subroutine work%d" % u, ""]
    return "\n".join(out) + "\n"


def main():
    yf90 = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-sembench-")
    try:
        full = units(2400)
        half = units(1200)
        for name, text in (("full.f90", full), ("half.f90", half)):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        for name, text in (("full.f90", full), ("half.f90", half)):
            lines = text.count("\n")
            cpu, rss, rc = peak_of(yf90, ["-qnoobj", "-quit=sem", name], work)
            print("yf90 -quit=sem: %d lines (%s) in %.3f s of processor time: %.0f lines per second, peak %d KB%s"
                  % (lines, name, cpu, lines / cpu if cpu else 0, rss, "" if rc == 0 else " (exit %d)" % rc))

        with open(os.path.join(work, "fold.f90"), "w") as f:
            f.write("integer, parameter :: v(1000000) = (/ (i, i = 1, 1000000) /) * 3 + 1\nend\n")
        cpu, rss, rc = peak_of(yf90, ["-qnoobj", "-quit=sem", "fold.f90"], work)
        print("folding (/ (i, i = 1, 1000000) /) * 3 + 1 into a PARAMETER: %.3f s of processor time, peak %d KB%s"
              % (cpu, rss, "" if rc == 0 else " (exit %d)" % rc))

        with open(os.path.join(work, "big.f90"), "w") as f:
            f.write("module big\n")
            for i in range(0, 20000, 10):
                f.write("integer " + ", ".join("v%d" % (i + k + 1) for k in range(10)) + "\n")
            f.write("end module\n")
        rc, _, _ = run(yf90, ["-qnoobj", "-quit=sem", "big.f90"], work)
        with open(os.path.join(work, "users.f90"), "w") as f:
            for u in range(200):
                f.write("subroutine user%d\nuse big, only: v1\nv1 = %d\nend\n" % (u, u))
        cpu, rss, rc = peak_of(yf90, ["-qnoobj", "-quit=sem", "users.f90"], work)
        size = os.path.getsize(os.path.join(work, "big.mod"))
        print("200 units using one variable of a module of 20,000 variables (%d bytes): %.3f s of processor time, "
              "peak %d KB%s" % (size, cpu, rss, "" if rc == 0 else " (exit %d)" % rc))
    finally:
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
