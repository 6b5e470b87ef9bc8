#!/usr/bin/env python3
"""Compiled code of WHERE and array assignment: the kernels beside this
script (10**7 REAL(8) elements, 20 times) built by yf90 at the default
level and at -O, and by gfortran at -O0 and -O2 where it is installed; each
program runs three times under an 8 MB stack limit and the median processor
time (user + system) is printed, with yf90's time as a ratio of gfortran's
(-O0 beside the default level, -O2 beside -O).  The outputs of all builds
must agree."""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = [("where.f90", "WHERE and array assignment, allocatable arrays"),
           ("static.f90", "WHERE and array assignment, main-program arrays")]
STACK = 8192 * 1024


def limit():
    resource.setrlimit(resource.RLIMIT_STACK, (STACK, STACK))


def timed(exe, cwd):
    times, out = [], None
    for _ in range(3):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        r = subprocess.run([exe], cwd=cwd, capture_output=True, text=True, preexec_fn=limit)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if r.returncode != 0:
            return None, "exit %d" % r.returncode
        times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        out = r.stdout.strip()
    return statistics.median(times), out


def build(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    return r.returncode == 0


def main():
    yf90 = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "yf90"))
    gfortran = shutil.which("gfortran")
    work = tempfile.mkdtemp(prefix="yf90-arraybench-")
    try:
        for src, title in KERNELS:
            shutil.copy(os.path.join(HERE, src), work)
            base = os.path.splitext(src)[0]
            builds = [("yf90", [yf90, src, "-o", base + "_y0"], base + "_y0"),
                      ("yf90 -O", [yf90, "-O", src, "-o", base + "_yO"], base + "_yO")]
            if gfortran:
                builds += [("gfortran -O0", [gfortran, "-O0", src, "-o", base + "_g0"], base + "_g0"),
                           ("gfortran -O2", [gfortran, "-O2", src, "-o", base + "_g2"], base + "_g2")]
            res = {}
            for name, cmd, exe in builds:
                if not build(cmd, work):
                    print("%s: %s does not compile it" % (title, name))
                    continue
                res[name] = timed(os.path.join(work, exe), work)
            outs = {o for t, o in res.values() if t is not None}
            line = []
            for name in ("yf90", "yf90 -O", "gfortran -O0", "gfortran -O2"):
                if name in res:
                    t, o = res[name]
                    line.append("%s %s" % (name, "%.2f s" % t if t is not None else o))
            print("%s: %s" % (title, "; ".join(line)))
            for mine, theirs in (("yf90", "gfortran -O0"), ("yf90 -O", "gfortran -O2")):
                if mine in res and theirs in res and res[mine][0] and res[theirs][0]:
                    print("  %s / %s: %.2f" % (mine, theirs, res[mine][0] / res[theirs][0]))
            if len(outs) > 1:
                print("  the outputs differ: %s" % sorted(outs))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
