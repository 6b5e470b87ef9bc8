#!/usr/bin/env python3
"""Growth benchmarks of the parser: each input is compiled with yf90 at one
size and at twice that size, and the processor time and peak memory of both
runs are printed with their ratios (a ratio near 2 is linear growth).  Not a
timed test.

  - 8,000 IF constructs left open (`if (l) then`) and closed by one END,
    so that error recovery inserts 8,000 END IF statements;
  - an assignment of a sum of 100,000 terms, with the AST dump of the tree
    (-qfe(d(2))), a tree 100,000 levels deep;
  - a subroutine of 400,000 lines, each assigning to a new name.

    parse_scaling.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def open_ifs(n):
    return "logical l\n" + "if (l) then\n" * n + "end\n"


def long_sum(n):
    return "x = " + "+".join(["1"] * n) + "\nend\n"


def distinct_names(n):
    return "subroutine s\n" + "".join(f"v{k} = 1\n" for k in range(n)) + "end\n"


INPUTS = [
    ("open IF constructs", open_ifs, 8000, ["-quit=prs"]),
    ("terms with the AST dump", long_sum, 100000, ["-quit=prs", "-qfe(d(2))"]),
    ("lines of distinct names", distinct_names, 400000, ["-quit=prs"]),
]


def measure(cmd, cwd, runs=3):
    """The best processor time (user and system) of a few runs, the peak
    memory in KB and the return code."""
    best, rss, rc = None, 0, 0
    for _ in range(runs):
        proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        rc = os.waitstatus_to_exitcode(status)
        cpu = usage.ru_utime + usage.ru_stime
        best = cpu if best is None else min(best, cpu)
        rss = max(rss, usage.ru_maxrss)
    return best, rss, rc


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    yf90 = os.path.join(build, "yf90")
    work = tempfile.mkdtemp(prefix="yf90-scaling-")
    try:
        for title, make, size, options in INPUTS:
            figures = []
            for n in (size, 2 * size):
                name = f"in{n}.f90"
                with open(os.path.join(work, name), "w") as f:
                    f.write(make(n))
                cpu, rss, rc = measure([yf90] + options + [name], work)
                figures.append((n, cpu, rss, rc))
            (n1, t1, m1, r1), (n2, t2, m2, r2) = figures
            print(f"{title}: {n1}: {t1:.3f} s, {m1 / 1024:.1f} MB (exit {r1}); "
                  f"{n2}: {t2:.3f} s, {m2 / 1024:.1f} MB (exit {r2}); "
                  f"doubled: time x{t2 / max(t1, 1e-3):.2f}, memory x{m2 / max(m1, 1):.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
