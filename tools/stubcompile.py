#!/usr/bin/env python3
"""`yf90 -c` of the shared generated source (tools/bigsource.py, 200,000
and more lines) with a stub back end named by KELPA, which only writes an
empty object: the front end's share of a compilation, in source lines per
second of wall time and its peak memory.  When gfortran is installed, the
same file by `gfortran -O0 -c` and the ratio of the times (yf90 / gfortran;
at most 1.0 is the aim)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bigsource  # noqa: E402

STUB = """#!/bin/sh
while [ $# -gt 0 ]; do
  if [ "$1" = -O ]; then : > "$2"; shift; fi
  shift
done
"""

# A fresh process per measurement: ru_maxrss of RUSAGE_CHILDREN is the
# largest child so far.
MEASURE = ("import resource, subprocess, sys, time\n"
           "t = time.perf_counter()\n"
           "r = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)\n"
           "t = time.perf_counter() - t\n"
           "u = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
           "print(t, u.ru_utime + u.ru_stime, u.ru_maxrss, r.returncode)\n"
           "sys.stderr.write(r.stdout.decode('latin-1'))\n")


def measure(cmd, cwd, env=None):
    out = subprocess.run([sys.executable, "-c", MEASURE] + cmd, cwd=cwd, env=env,
                         capture_output=True, text=True, check=True)
    wall, cpu, rss, rc = out.stdout.split()
    return float(wall), float(cpu), int(rss), int(rc), out.stderr


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-stubbench-")
    try:
        lines = bigsource.write(os.path.join(work, "big.f90"))
        stub = os.path.join(work, "stub.sh")
        with open(stub, "w") as f:
            f.write(STUB)
        os.chmod(stub, 0o755)
        env = dict(os.environ, KELPA=stub)
        what = "yf90 -c, stub back end"
        wall, cpu, rss, rc, err = measure([yf90, "-c", "-o", "big.o", "big.f90"], work, env)
        if rc != 0 or not os.path.exists(os.path.join(work, "big.o")):
            # Until every unit reaches an object, the front end alone
            # (-qnoobj: no Z-code, no back end) stands in, named as such.
            print("yf90 -c, stub back end: exit %d after %.3f s, no object: %s"
                  % (rc, wall, (err.strip().splitlines() or ["no message"])[0].strip()))
            what = "yf90 -qnoobj (in its place)"
            wall, cpu, rss, rc, err = measure([yf90, "-qnoobj", "big.f90"], work)
        print("%s: %d lines in %.3f s wall (%.3f s processor): %.0f lines per second, peak %d KB%s"
              % (what, lines, wall, cpu, lines / wall if wall else 0, rss,
                 "" if rc == 0 else " (exit %d)" % rc))
        gfortran = shutil.which("gfortran")
        if gfortran:
            gwall, gcpu, grss, grc, _ = measure([gfortran, "-O0", "-c", "big.f90", "-o", "g.o"], work)
            print("gfortran -O0 -c: %.3f s wall, peak %d KB%s; %s takes %.4f of its time "
                  "(the aim: at most 1.0)" % (gwall, grss, "" if grc == 0 else " (exit %d)" % grc,
                                              what, wall / gwall if gwall else 0))
        else:
            print("gfortran is not installed: no comparison")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
