#!/usr/bin/env python3
"""Growth of the lexer's time and memory with its input.

Each input is compiled by yf90 at one size and at twice that size, up to
the end of the lexer (-quit=lex) and up to the end of the parse
(-quit=prs); the processor time and the peak memory (maximum resident set)
of each run are printed with the ratio of the doubled run to the single
one.  A ratio near 2 or below is linear growth.

  lexscale.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile


def literals(path, n):
    # A unit of n assignments, each with a literal of its own.
    with open(path, "w") as f:
        f.write("program p\n")
        for i in range(n):
            f.write("x = %d\n" % (1000000 + i * 7))
        f.write("end\n")


def hollerith(path, n):
    # n statements with the largest Hollerith count.
    with open(path, "w") as f:
        for i in range(n):
            f.write("x = 2147483647Habc\n")
        f.write("end\n")


def nul_lines(path, n):
    # n comment lines of 200 NUL characters each.
    with open(path, "wb") as f:
        for i in range(n):
            f.write(b"! " + b"\0" * 200 + b"\n")
        f.write(b"end\n")


def run(yf90, phase, path):
    pid = os.spawnv(os.P_NOWAIT, yf90, [yf90, "-qnoobj", "-quit=" + phase, path])
    # The compiler's output is not wanted, only its figures.
    _, status, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    inputs = [
        ("distinct literals", literals, 400000, "lines"),
        ("Hollerith count 2147483647", hollerith, 1000, "statements"),
        ("NUL characters", nul_lines, 5000, "lines of 200"),
    ]
    with tempfile.TemporaryDirectory() as work:
        devnull = os.open(os.devnull, os.O_WRONLY)
        saved = os.dup(1), os.dup(2)
        print("growth with the input (time is user+system, memory the peak resident set):")
        for name, make, n, unit in inputs:
            paths = []
            for size in (n, 2 * n):
                paths.append(os.path.join(work, "in%d.f90" % size))
                make(paths[-1], size)
            for phase in ("lex", "prs"):
                figures = []
                for path in paths:
                    sys.stdout.flush()
                    os.dup2(devnull, 1)
                    os.dup2(devnull, 2)
                    try:
                        figures.append(run(yf90, phase, path))
                    finally:
                        os.dup2(saved[0], 1)
                        os.dup2(saved[1], 2)
                (t1, m1), (t2, m2) = figures
                print("  %s, %d %s, -quit=%s: %.3f s %d KB; doubled: %.3f s %d KB; ratio %.2f time, %.2f memory"
                      % (name, n, unit, phase, t1, m1, t2, m2, t2 / t1 if t1 > 0 else 0.0, m2 / m1 if m1 else 0.0))
            for path in paths:
                os.unlink(path)


if __name__ == "__main__":
    main()
