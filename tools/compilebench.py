#!/usr/bin/env python3
"""Compile speed: `yf90 -c` (default level) against `gfortran -O0 -c` on
generated sources, file by file: one file of about 38,000 lines, 20 files of
about 1,900 lines and 100 files of about 570 lines.  The subroutines of a
file differ as those of a real file do (each loop subtracts a constant made
from the subroutine's and the loop's numbers): a compiler that folds
identical functions into one would otherwise compile one routine per file.  Prints both processor
times (user and system, of the compiler and every program it runs) and
their ratio, the time of `yf90 -c` on a file with one empty subroutine, and
the back end's start-up: tq32.exe alone on that file's streams."""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def unit(k, loops):
    body = ["subroutine work%d(a, b, n)" % k,
            "  implicit none",
            "  integer, intent(in) :: n",
            "  real(8), intent(inout) :: a(n), b(n)",
            "  integer :: i",
            "  real(8) :: s",
            "  s = 0.0d0"]
    for j in range(loops):
        body += ["  do i = 1, n",
                 "    a(i) = a(i) * 2.5d0 + b(i) / (1.0d0 + dble(i)) - %d.%03d125d-3" % (j, k % 1000),
                 "    s = s + a(i) * b(i)",
                 "  end do",
                 "  if (s > 1.0d3) then",
                 "    b(1) = s",
                 "  else",
                 "    b(2) = s * 0.5d0",
                 "  end if"]
    body += ["  b(n) = s", "end subroutine work%d" % k, ""]
    return body


def source(path, lines, first):
    out, k = [], first
    while len(out) < lines:
        out += unit(k, 20)
        k += 1
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return len(out)


def timed(cmd, cwd):
    t0 = time.perf_counter()
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0, r.returncode


def cpu_timed(cmd, cwd):
    """Processor time of cmd and all it runs (a loaded machine changes the
    wall time far more)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), r.returncode


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    gfortran = shutil.which("gfortran")
    work = tempfile.mkdtemp(prefix="yf90-cbench-")
    try:
        for label, count, lines in (("1 file", 1, 38000), ("20 files", 20, 1900),
                                    ("100 files", 100, 570)):
            names = []
            total = 0
            for i in range(count):
                name = "s%03d.f90" % i
                total += source(os.path.join(work, name), lines, i * 1000)
                names.append(name)
            yt = gt = 0.0
            failed = False
            for name in names:
                t, rc = cpu_timed([yf90, "-c", name], work)
                yt += t
                failed |= rc != 0
                if gfortran:
                    t, _ = cpu_timed([gfortran, "-O0", "-c", name], work)
                    gt += t
            line = "compile %-9s (%6d lines): yf90 -c %.3f s processor%s" % (
                label, total, yt, " (with errors)" if failed else "")
            if gfortran:
                line += "; gfortran -O0 -c %.3f s; %.1f times gfortran's speed" % (gt, gt / yt if yt else 0)
            print(line)
            for name in os.listdir(work):
                os.unlink(os.path.join(work, name))
        with open(os.path.join(work, "e.f90"), "w") as f:
            f.write("subroutine e\nend\n")
        best = min(timed([yf90, "-c", "e.f90"], work)[0] for _ in range(10))
        print("yf90 -c of an empty subroutine (back-end start-up included): %.1f ms" % (best * 1000))
        # The back end alone on that file's streams, kept in the work directory.
        env = dict(os.environ, TMP=work)
        subprocess.run([yf90, "-c", "-qfedebug=keepzcode", "e.f90"], cwd=work, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tq32 = [os.path.join(os.path.dirname(yf90), "tq32.exe"), "-O", "e.obj", "-I", "0",
                "e.ZH", "e.ZI", "e.Z", "e.ZS"]
        runs = [timed(tq32, work) for _ in range(10)]
        if all(rc == 0 for _, rc in runs):
            print("tq32.exe on the empty subroutine's streams (its start-up): %.1f ms"
                  % (min(t for t, _ in runs) * 1000))
        else:
            print("tq32.exe on the empty subroutine's streams: failed")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
