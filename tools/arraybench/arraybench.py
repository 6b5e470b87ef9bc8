#!/usr/bin/env python3
"""Compiled code of WHERE and array assignment: the kernels beside this
script (10**7 REAL(8) elements, 20 times) built by yf90 at the default
level and at -O, and by gfortran at -O0 and -O2 where it is installed.
The programs run in interleaved rounds (every build once per round, five
rounds by default) under an 8 MB stack limit, so that a change of the
machine's load falls on all of them alike; the median processor time
(user + system) of each is printed, with yf90's time as a ratio of
gfortran's (-O0 beside the default level, -O2 beside -O).  The outputs of
all builds must agree.

  arraybench.py [BUILD [ROUNDS [OTHER_BUILD]]]

With OTHER_BUILD (a second build directory, say of the code before a
change) its yf90 is measured in the same rounds and printed beside."""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = [("where.f90", "WHERE and array assignment, allocatable arrays"),
           ("static.f90", "WHERE and array assignment, main-program arrays"),
           ("dummy.f90", "WHERE and array assignment, assumed-shape dummies"),
           ("pointer.f90", "WHERE and array assignment, a pointer to a strided section")]
STACK = 8192 * 1024


def limit():
    resource.setrlimit(resource.RLIMIT_STACK, (STACK, STACK))


def run_once(exe, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run([exe], cwd=cwd, capture_output=True, text=True, preexec_fn=limit)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if r.returncode != 0:
        return None, "exit %d" % r.returncode
    return after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime, r.stdout.strip()


def build(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    return r.returncode == 0


def main():
    yf90 = os.path.abspath(os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "yf90"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    other = os.path.abspath(os.path.join(sys.argv[3], "yf90")) if len(sys.argv) > 3 else None
    gfortran = shutil.which("gfortran")
    work = tempfile.mkdtemp(prefix="yf90-arraybench-")
    names = ["yf90", "yf90 -O", "gfortran -O0", "gfortran -O2"]
    if other:
        names = ["other yf90", "other yf90 -O"] + names
    try:
        for src, title in KERNELS:
            shutil.copy(os.path.join(HERE, src), work)
            base = os.path.splitext(src)[0]
            builds = [("yf90", [yf90, src, "-o", base + "_y0"], base + "_y0"),
                      ("yf90 -O", [yf90, "-O", src, "-o", base + "_yO"], base + "_yO")]
            if other:
                builds += [("other yf90", [other, src, "-o", base + "_x0"], base + "_x0"),
                           ("other yf90 -O", [other, "-O", src, "-o", base + "_xO"], base + "_xO")]
            if gfortran:
                builds += [("gfortran -O0", [gfortran, "-O0", src, "-o", base + "_g0"], base + "_g0"),
                           ("gfortran -O2", [gfortran, "-O2", src, "-o", base + "_g2"], base + "_g2")]
            exes, failed = {}, {}
            for name, cmd, exe in builds:
                if build(cmd, work):
                    exes[name] = os.path.join(work, exe)
                else:
                    print("%s: %s does not compile it" % (title, name))
            times = {name: [] for name in exes}
            outs = {}
            for _ in range(rounds):
                for name, exe in exes.items():
                    if name in failed:
                        continue
                    t, o = run_once(exe, work)
                    if t is None:
                        failed[name] = o
                    else:
                        times[name].append(t)
                        outs[name] = o
            res = {name: (statistics.median(times[name]) if times[name] and name not in failed else None)
                   for name in exes}
            line = []
            for name in names:
                if name in res:
                    line.append("%s %s" % (name, "%.2f s" % res[name] if res[name] is not None else failed[name]))
            print("%s: %s" % (title, "; ".join(line)))
            for mine, theirs in (("yf90", "gfortran -O0"), ("yf90 -O", "gfortran -O2"),
                                 ("other yf90", "gfortran -O0"), ("other yf90 -O", "gfortran -O2")):
                if res.get(mine) and res.get(theirs):
                    print("  %s / %s: %.2f" % (mine, theirs, res[mine] / res[theirs]))
            if len(set(outs.values())) > 1:
                print("  the outputs differ: %s" % sorted(set(outs.values())))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
