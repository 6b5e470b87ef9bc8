#!/usr/bin/env python3
"""Growth of whole compiles (`yf90 -c`, back end included) with the length
of straight-line code: a unit of 12,500 ... 100,000 statements, each with a
REAL constant of its own, and one assignment of 5,000 ... 40,000 terms,
each size twice the one before.  Prints the wall time, the peak memory of
the compiler and of the back end, and the ratio of the time to the time of
the size before (near 2 when the growth is linear).

  backscale.py BUILD_DIR"""
import os
import subprocess
import sys
import tempfile
import time


def statements(n):
    out = ["program big", "integer a(100)", "real x", "x = 0.0"]
    out += ["x = x + %d.0 * a(%d)" % (k, k % 100 + 1) for k in range(n)]
    out += ["print *, x", "end"]
    return "\n".join(out) + "\n"


def terms(n):
    # Ten terms a line; the statement is one of many continuation lines.
    parts = ["y*a(i+%d)" % (k % 50) for k in range(n)]
    lines = [" + ".join(parts[i:i + 10]) for i in range(0, n, 10)]
    out = ["program big", "integer a(100), i", "real x, y", "y = 1.0", "i = 1"]
    out.append("x = " + " &\n  + ".join(lines))
    out += ["print *, x", "end"]
    return "\n".join(out) + "\n"


def run(yf90, work, name, text):
    path = os.path.join(work, name + ".f90")
    with open(path, "w") as f:
        f.write(text)
    t0 = time.monotonic()
    p = subprocess.Popen([yf90, "-c", name + ".f90"], cwd=work, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    # The back end is a child of yf90: the children's peak covers both.
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    ok = os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
    return wall, usage.ru_maxrss // 1024, ok


def series(yf90, work, what, make, sizes):
    prev = None
    for n in sizes:
        wall, peak, ok = run(yf90, work, "%s%d" % (what, n), make(n))
        ratio = "" if prev is None else "  x%.2f" % (wall / prev if prev > 0 else 0.0)
        print("back-end growth: %-10s %7d: %6.2f s, peak %5d MB%s%s"
              % (what, n, wall, peak, ratio, "" if ok else "  (FAILED)"))
        prev = wall


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.join(os.path.abspath(build), "yf90")
    with tempfile.TemporaryDirectory(prefix="yf90-backscale-") as work:
        series(yf90, work, "statements", statements, [12500, 25000, 50000, 100000])
        series(yf90, work, "terms", terms, [5000, 10000, 20000, 40000])


if __name__ == "__main__":
    main()
