#!/usr/bin/env python3
"""Parsing benchmark: lexes and parses a generated source of 200,000 and more
lines with yf90 (-quit=prs stops the compilation after the parser) and
prints lines per second and the peak memory of the run.  The source is a
sequence of subroutines of declarations, expressions, DO loops, IF
constructs, calls and I/O statements; the same source of half the length
shows that the memory does not grow with the number of units.  Where
gfortran is installed it checks the same source (-fsyntax-only) in the same
run, and the ratio of the times is printed.  Not a timed test.

    parsebench.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def unit(n):
    lines = [
        f"subroutine work{n}(a, b, c, n, m, flag)",
        "  implicit none",
        "  integer, intent(in) :: n, m",
        "  real(8), intent(inout) :: a(n), b(n, m)",
        "  real(8), intent(out) :: c",
        "  logical, intent(in) :: flag",
        "  integer :: i, j, k",
        "  real(8) :: s, t, u(10)",
        "  character(len=16) :: label",
        "  s = 0.0d0",
        "  t = 1.5d0",
    ]
    for k in range(12):
        lines += [
            "  do i = 1, n",
            f"    a(i) = a(i) * 2.5d0 + b(i, 1) / (1.0d0 + real(i, 8)) - {k}.125d0",
            "    do j = 2, m, 2",
            "      b(i, j) = b(i, j - 1) ** 2 + s * t - a(max(1, i - 1))",
            "    end do",
            "    if (a(i) > s .and. flag) then",
            "      s = a(i)",
            "    else if (a(i) < -s) then",
            "      s = -a(i) + abs(t)",
            "    else",
            "      t = t + 1.0d0",
            "    end if",
            "  end do",
            f"  call helper{k % 3}(a, n, s, label(1:8))",
            f"  write (*, '(a, i6, f12.4)') 'step', {k}, s",
        ]
    lines += [
        "  read (5, *, end = 10) u",
        "10 continue",
        "  c = s + t + sum(u)",
        f"end subroutine work{n}",
    ]
    return lines


def generate(path, at_least):
    count, n = 0, 0
    with open(path, "w") as out:
        while count < at_least:
            n += 1
            body = unit(n)
            out.write("\n".join(body) + "\n")
            count += len(body)
    return count, n


def timed(cmd, cwd):
    """Runs cmd; its wall time, processor time (user and system), peak
    memory in KB, return code and output."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    cpu = usage.ru_utime + usage.ru_stime
    return elapsed, cpu, usage.ru_maxrss, os.waitstatus_to_exitcode(status), out.decode("latin-1")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    yf90 = os.path.join(build, "yf90")
    work = tempfile.mkdtemp(prefix="yf90-parsebench-")
    try:
        lines, units = generate(os.path.join(work, "big.f90"), 200000)
        half_lines, _ = generate(os.path.join(work, "half.f90"), 100000)
        cmd = [yf90, "-qnoobj", "-quit=prs"]
        runs = 7
        wall, cpu, rss, rc, out = None, None, 0, 0, ""
        for _ in range(runs):
            w, c, r, rc, out = timed(cmd + ["big.f90"], work)
            if rc != 0:
                break
            wall = w if wall is None else min(wall, w)
            cpu = c if cpu is None else min(cpu, c)
            rss = max(rss, r)
        if rc != 0 or "KRC3-" in out:
            print(f"yf90 failed on the generated source (return code {rc}):")
            print("\n".join(out.splitlines()[:20]))
            return 1
        _, _, half_rss, _, _ = timed(cmd + ["half.f90"], work)
        print(f"yf90 -quit=prs: {lines} lines in {units} units, best of {runs} runs: "
              f"{cpu:.3f} s of processor time, {lines / cpu:,.0f} lines per second "
              f"({wall:.3f} s wall)")
        print(f"peak memory: {rss / 1024:.1f} MB for {lines} lines, "
              f"{half_rss / 1024:.1f} MB for {half_lines} lines")
        if shutil.which("gfortran"):
            gw, gc, _, _, _ = timed(["gfortran", "-fsyntax-only", "big.f90"], work)
            print(f"gfortran -fsyntax-only: {gc:.3f} s of processor time; yf90 -quit=prs "
                  f"takes {cpu / gc:.4f} of it")
        else:
            print("gfortran is not installed: no comparison")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
