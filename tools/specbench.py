#!/usr/bin/env python3
"""Peak memory of the specification passes: yf90 -quit=sem on a generated
module of 2,000 module procedures and 20,000 names (each procedure has ten
dummy arguments of its own), beside gfortran -fsyntax-only on the same
source when gfortran is installed.  Prints the figures; it is no test."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def run(argv, cwd):
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return time.monotonic() - t0, usage.ru_maxrss / 1024.0, proc.returncode


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-specbench-")
    try:
        src = os.path.join(work, "mods.f90")
        with open(src, "w") as out:
            out.write("module big\ncontains\n")
            for i in range(2000):
                args = ", ".join("a%d_%d" % (i, j) for j in range(10))
                out.write("subroutine p%d(%s)\nend subroutine\n" % (i, args))
            out.write("end module\n")
        t, mb, rc = run([yf90, "-qnoobj", "-quit=sem", "mods.f90"], work)
        print("spec passes: yf90 -quit=sem on a module of 2000 procedures and 20000 names: "
              "%.3f s, peak %.1f MB (exit %d)" % (t, mb, rc))
        if shutil.which("gfortran"):
            gt, gmb, _ = run(["gfortran", "-fsyntax-only", "mods.f90"], work)
            print("gfortran -fsyntax-only: %.3f s, peak %.1f MB; yf90 takes %.2f of its memory"
                  % (gt, gmb, mb / gmb if gmb else 0.0))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
