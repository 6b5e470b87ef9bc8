#!/usr/bin/env python3
"""Initialised static storage: a REAL(8) array of 50,000,000 elements
(400 MB) given its values by DATA in several forms, compiled at the default
level and at -O.  For each compilation it prints the peak resident memory
of each process (the compiler, then the back end tq32.exe, or
tq32llvm.exe, which takes its place at -O), and the time; the program is
linked and run and its printed values are checked.  Where gfortran is
installed it compiles the first form (at -O0 and -O2) and its peak is
printed beside ours; the other forms take it gigabytes and minutes.  The
peaks are measured by a small C program built here (fork, exec, wait4),
so that no measuring process's own memory is counted.

  databench.py [BUILD [ELEMENTS]]"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Runs the command after the first argument and writes the peak resident
# memory of it and its children, in KB, and its exit status to the file
# named first.
MEASURE_C = r'''
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  pid_t p = fork();
  if (p == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage ru;
  if (p < 0 || wait4(p, &status, 0, &ru) < 0) return 126;
  FILE* f = fopen(argv[1], "w");
  if (!f) return 126;
  int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  fprintf(f, "%ld %d\n", ru.ru_maxrss, rc);
  fclose(f);
  return rc;
}
'''


def forms(n):
    h = n // 2
    return {
        "whole array, one repeat count": f"""program whole
  real(8) :: a({n})
  data a /{n}*1.0d0/
  print '(3f12.3)', a(1), a({n}), sum(a(1:1000))
end program
""",
        "list, runs, implied DO, scattered": f"""program mixed
  real(8) :: a({n})
  integer :: i
  data a(1:10) /1d0, 2d0, 3d0, 4d0, 5d0, 6d0, 7d0, 8d0, 9d0, 10d0/
  data a(11:{n - 10}) /{n - 20}*0.5d0/
  data (a(i), i = {n - 9}, {n}, 2) /5*7d0/
  data a({n - 8}) /-1d0/, a({n}) /-2d0/
  print '(5f12.3)', a(1), a(10), a({h}), a({n - 9}), a({n})
end program
""",
        "implied DO over the whole array": f"""program ido
  real(8) :: a({n})
  integer :: i
  data (a(i), i = 1, {n}) /{n}*0.25d0/
  print '(2f12.3)', a(1), a({n})
end program
""",
        "COMMON by BLOCK DATA, two runs": f"""program blk
  real(8) :: x
  common /c/ x({n})
  print '(3f12.3)', x(1), x({h}), x({n})
end program
block data bd
  real(8) :: x
  common /c/ x({n})
  data x /{h}*1d0, {n - h}*2d0/
end block data
""",
    }


EXPECT = {
    "whole array, one repeat count": "1.000 1.000 1000.000",
    "list, runs, implied DO, scattered": "1.000 10.000 0.500 7.000 -2.000",
    "implied DO over the whole array": "0.250 0.250",
    "COMMON by BLOCK DATA, two runs": "1.000 1.000 2.000",
}


def peak(work, cmd, env=None):
    out = os.path.join(work, "peak.txt")
    t0 = time.time()
    subprocess.call([os.path.join(work, "measure"), out] + cmd, cwd=work, env=env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t = time.time() - t0
    kb, rc = (int(w) for w in open(out).read().split())
    return kb, rc, t


def which(prog):
    for d in os.environ.get("PATH", "").split(os.pathsep):
        if os.access(os.path.join(d, prog), os.X_OK):
            return os.path.join(d, prog)
    return None


def mb(kb):
    return "%7.1f MB" % (kb / 1024.0)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 50000000
    yf90 = os.path.join(build, "yf90")
    tq32 = os.path.join(build, "tq32.exe")
    gfortran = which("gfortran")
    print(f"initialised storage: REAL(8) arrays of {n} elements ({n * 8 / 1e6:.0f} MB), peak memory of each process")
    with tempfile.TemporaryDirectory(prefix="yf90-databench-") as work:
        with open(os.path.join(work, "measure.c"), "w") as f:
            f.write(MEASURE_C)
        subprocess.check_call(["cc", "-O", "-o", os.path.join(work, "measure"), os.path.join(work, "measure.c")])
        backend_peak = os.path.join(work, "be.txt")
        wrapper = os.path.join(work, "be.sh")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec "%s" "%s" "%s" "$@"\n' % (os.path.join(work, "measure"), backend_peak, tq32))
        os.chmod(wrapper, 0o755)
        null = os.path.join(work, "null.sh")
        with open(null, "w") as f:
            f.write('#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  if [ "$1" = -O ]; then : > "$2"; shift; fi\n  shift\ndone\n')
        os.chmod(null, 0o755)
        for name, src in forms(n).items():
            path = os.path.join(work, "p.f90")
            with open(path, "w") as f:
                f.write(src)
            for level in ([], ["-O"]):
                flags = " ".join(level) or "default"
                # The compiler alone: a back end that writes an empty object.
                fe, rc, _ = peak(work, [yf90, "-c"] + level + ["p.f90"], dict(os.environ, KELPA=null))
                _, rc, t = peak(work, [yf90] + level + ["-o", "p.exe", "p.f90"], dict(os.environ, KELPA=wrapper))
                be = int(open(backend_peak).read().split()[0]) if os.path.exists(backend_peak) else 0
                ran = subprocess.run(["./p.exe"], cwd=work, stdout=subprocess.PIPE, text=True).stdout if rc == 0 else ""
                got = " ".join(ran.split())
                verdict = "values right" if got == EXPECT[name] else "WRONG VALUES: " + (got or "no program")
                print(f"  {name:36s} {flags:8s} yf90 {mb(fe)}  back end {mb(be)}  {t:6.2f} s  {verdict}")
                for f in ("p.exe", "p.obj", backend_peak):
                    if os.path.exists(os.path.join(work, f)):
                        os.remove(os.path.join(work, f))
            if gfortran and name == "whole array, one repeat count":
                for opt in ("-O0", "-O2"):
                    gk, grc, gt = peak(work, [gfortran, opt, "-c", "p.f90", "-o", "g.o"])
                    print(f"  {'':36s} gfortran {opt} {mb(gk)}  {gt:6.2f} s" + ("" if grc == 0 else "  (failed)"))
                if os.path.exists(os.path.join(work, "g.o")):
                    os.remove(os.path.join(work, "g.o"))
        if not gfortran:
            print("  gfortran is not installed: no comparison")


if __name__ == "__main__":
    main()
