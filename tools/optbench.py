#!/usr/bin/env python3
"""The optimizing level: `yf90 -O` (the Analyzer, the Scalarizer and the
Transformer, then the optimizing LLVM code generator) beside gfortran -O2
in the same run.

Compile time (processor time of the compiler and every program it runs,
`-c`), file by file (for the NAS sources the best of five runs of each
compiler, taken in turn, as a single run on a shared machine varies by
10-30 per cent, and a file of a tenth of a second by more):
  - the largest Fortran sources on this machine: the NAS benchmarks'
    (../shared/bench/npb beside the project; there is no LAPACK source
    here), compiled in a work directory with their include files;
  - one generated file of 40,000 lines of subroutines that differ from
    each other, as those of a real file do (tools/compilebench.py; the
    best of three runs of each compiler, in turn): of
    identical ones gfortran -O2 would compile one and make the others jumps
    to it;
  - single procedures of 2,000, 4,000, 8,000 and 16,000 lines of loops, with the
    ratio of each time to the size before (near 2 when the growth is
    linear);
  - one straight-line procedure of 10,000 and of 20,000 assignments of
    REAL expressions over three arrays and three scalars (one block, the
    reduced pipeline of very large procedures), with the peak memory of
    the compile; targets: within twice gfortran -O2's time, under 300 MB
    at 20,000;
  - the program suite (tests/programs/passing.txt), in total.
Run time (best processor time of three runs, same output checked): an
I/J/K matrix multiply of 1000 x 1000 REAL(8) (the innermost loop strides
across a row of B) and the kernels of tools/kernelbench.py.
Targets: compile time at most gfortran -O2's; the I/J/K multiply at least
2 times faster than gfortran -O2's; each kernel at most gfortran -O2's time.

  optbench.py [BUILD]"""
import glob
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compilebench  # noqa: E402
import kernelbench  # noqa: E402
import localitybench  # noqa: E402

# The cache-hostile I/J/K matrix multiply of the locality benchmark.
MATMUL_IJK = localitybench.KERNELS["matmul_ijk"]


def cpu(cmd, cwd, stdin=None):
    """Processor time (user and system) of cmd and all it runs, its exit
    code and its standard output."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run(cmd, cwd=cwd, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    t = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return t, r.returncode, r.stdout


def compile_pair(yf90, gfortran, work, name, runs=1):
    """-O and gfortran -O2 compile times of one file in work: the best of
    runs, the two compilers taking turns."""
    yt = gt = None
    yrc = 0
    for _ in range(runs):
        t, rc, _ = cpu([yf90, "-O", "-c", name, "-o", "y.o"], work)
        yt = t if yt is None else min(yt, t)
        yrc = yrc or rc
        if gfortran:
            t, _, _ = cpu([gfortran, "-O2", "-c", name, "-o", "g.o"], work)
            gt = t if gt is None else min(gt, t)
    return yt, yrc, gt


def ratio(yt, gt):
    return "%.2f" % (yt / gt) if gt else "-"


def npb_files(work, gfortran, yf90):
    """The NAS benchmarks' sources, file by file, each benchmark's
    npbparams.h made for class W."""
    src = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "bench", "npb"))
    if not os.path.isdir(src):
        print("compile -O: no NAS benchmark sources at %s: skipped" % src)
        return
    sp = os.path.join(work, "setparams")
    if subprocess.run(["gcc", "-o", sp, os.path.join(src, "sys", "setparams.c")],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        print("compile -O: cannot build setparams: NAS sources skipped")
        return
    # setparams reads ../config/make.def for the texts of the main programs.
    os.makedirs(os.path.join(work, "config"), exist_ok=True)
    shutil.copy(os.path.join(src, "config", "make.def.template"), os.path.join(work, "config", "make.def"))
    ytot = gtot = 0.0
    print("compile -O, file by file (the NAS benchmarks' sources; best processor seconds of five runs):")
    print("  %-22s %8s %8s %6s" % ("file", "yf90 -O", "gf -O2", "ratio"))
    for bench in ("BT", "CG", "EP", "FT", "LU", "MG", "SP"):
        d = os.path.join(work, bench)
        os.makedirs(d, exist_ok=True)
        for inc in glob.glob(os.path.join(src, bench, "*.h")) + glob.glob(os.path.join(src, bench, "*.incl")) + \
                glob.glob(os.path.join(src, "common", "*.h")):
            shutil.copy(inc, d)
        subprocess.run([sp, bench.lower(), "W"], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for f in sorted(glob.glob(os.path.join(src, bench, "*.f"))):
            shutil.copy(f, d)  # into the work directory, beside its include files
            yt, yrc, gt = compile_pair(yf90, gfortran, d, os.path.basename(f), runs=5)
            ytot += yt
            gtot += gt or 0.0
            print("  %-22s %8.3f %8s %6s%s" % (bench + "/" + os.path.basename(f), yt,
                                              "%.3f" % gt if gt is not None else "-", ratio(yt, gt),
                                              "" if yrc == 0 else "  (failed)"))
    print("  %-22s %8.3f %8s %6s" % ("all", ytot, "%.3f" % gtot if gfortran else "-", ratio(ytot, gtot)))


def generated(work, gfortran, yf90):
    path = os.path.join(work, "big40k.f90")
    lines = compilebench.source(path, 40000, 0)
    yt, yrc, gt = compile_pair(yf90, gfortran, work, "big40k.f90", runs=3)
    print("compile -O of one file of %d lines (distinct subroutines; best of three): yf90 %.2f s, gfortran -O2 %s s, ratio %s%s"
          % (lines, yt, "%.2f" % gt if gt is not None else "-", ratio(yt, gt), "" if yrc == 0 else " (failed)"))
    whole_program(work, yf90, path)
    before = None
    for loops in (220, 440, 880, 1760):
        name = "one%d.f90" % loops
        text = compilebench.unit(1, loops)
        with open(os.path.join(work, name), "w") as f:
            f.write("\n".join(text) + "\n")
        yt, yrc, gt = compile_pair(yf90, gfortran, work, name)
        print("compile -O of one procedure of %5d lines: yf90 %.2f s%s, gfortran -O2 %s s, ratio %s%s"
              % (len(text), yt, " (%.2f times the size before)" % (yt / before) if before else "",
                 "%.2f" % gt if gt is not None else "-", ratio(yt, gt), "" if yrc == 0 else " (failed)"))
        before = yt


def straight_line(n):
    """One procedure of n assignments in a single block, each of a REAL
    expression over three arrays and three scalars."""
    arrs, scal = "abc", ("x", "y", "z", "s", "t")
    out = ["subroutine straight(a, b, c, n, s, t)", "  integer n", "  real a(n), b(n), c(n), s, t",
           "  real x, y, z", "  x = s", "  y = t", "  z = 0.0"]
    for k in range(n):
        e = "%s(%d) * %s + %s(%d) - 0.%03d * %s" % (arrs[k % 3], k * 7 % 100 + 1, scal[k % 5], arrs[(k + 1) % 3],
                                                    k * 13 % 100 + 1, k % 1000, scal[(k + 2) % 5])
        lhs = scal[k % 3] if k % 4 == 0 else "%s(%d)" % (arrs[(k + 2) % 3], k * 31 % 100 + 1)
        out.append("  %s = %s" % (lhs, e))
    out += ["  s = x + y + z", "end subroutine"]
    return "\n".join(out) + "\n"


def time_and_memory(cmd, cwd):
    """Processor seconds and peak memory (MB, the largest process) of cmd,
    in a child of its own so that the peak is this command's."""
    probe = ("import resource, subprocess, sys\n"
             "rc = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode\n"
             "u = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
             "print(u.ru_utime + u.ru_stime, u.ru_maxrss / 1024.0, rc)\n")
    r = subprocess.run([sys.executable, "-c", probe] + cmd, cwd=cwd, stdout=subprocess.PIPE, text=True)
    t, mb, rc = r.stdout.split()
    return float(t), float(mb), int(rc)


def straight(work, gfortran, yf90):
    for n in (10000, 20000):
        name = "straight%d.f90" % n
        with open(os.path.join(work, name), "w") as f:
            f.write(straight_line(n))
        yt, ym, yrc = time_and_memory([yf90, "-O", "-c", name, "-o", "y.o"], work)
        gt = gm = None
        if gfortran:
            gt, gm, _ = time_and_memory([gfortran, "-O2", "-c", name, "-o", "g.o"], work)
        met = gt is not None and yt <= 2 * gt and (n < 20000 or ym < 300)
        print("compile -O of one straight-line procedure of %5d assignments: yf90 %.2f s %.0f MB, "
              "gfortran -O2 %s, ratio %s (target at most 2%s: %s)%s"
              % (n, yt, ym, "%.2f s %.0f MB" % (gt, gm) if gt is not None else "-", ratio(yt, gt),
                 ", under 300 MB" if n >= 20000 else "", "met" if met else "not met" if gt is not None else "-",
                 "" if yrc == 0 else " (failed)"))


def wall(cmd, cwd):
    t0 = time.perf_counter()
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - t0, r.returncode, r.stderr.decode("utf-8", "replace")


def whole_program(work, yf90, big):
    """The 40,000-line file with a main program that calls each of its
    subroutines, built at -O and at -O -qipa=high (compile, then the link,
    which at -qipa=high runs the whole-program step and translates every
    procedure again, several back ends at once): elapsed times, the best
    of two builds each.  Target: the -qipa=high build within 1.5 times the
    -O build."""
    names = []
    with open(big) as f:
        for line in f:
            if line.startswith("subroutine "):
                names.append(line.split()[1].split("(")[0])
    main = os.path.join(work, "main40k.f90")
    with open(main, "w") as f:
        f.write("program main40k\n  implicit none\n  real(8) :: a(100), b(100)\n  a = 1.0d0\n  b = 2.0d0\n")
        for n in names:
            f.write("  call %s(a, b, 100)\n" % n)
        f.write("  print *, b(1)\nend program\n")
    times = {}
    for opts in (["-O"], ["-O", "-qipa=high"]):
        best = None
        note = ""
        for _ in range(2):
            tc, rc1, _ = wall([yf90] + opts + ["-c", os.path.basename(big), "-o", "w40k.o"], work)
            tl, rc2, err = wall([yf90] + opts + ["main40k.f90", "w40k.o", "-o", "w40k"], work)
            if rc1 or rc2:
                note = " (failed)"
            elif "whole-program step was not done" in err:
                note = " (the whole-program step was not done)"
            if best is None or tc + tl < best[0] + best[1]:
                best = (tc, tl)
        times[" ".join(opts)] = (best, note)
    (oc, ol), onote = times["-O"]
    (ic, il), inote = times["-O -qipa=high"]
    r = (ic + il) / (oc + ol) if oc + ol else 0.0
    print("build of the %d-line file with a main program calling its %d subroutines (elapsed, best of two): "
          "-O compile %.2f s + link %.2f s%s; -O -qipa=high compile %.2f s + link %.2f s%s; ratio %.2f "
          "(target at most 1.5: %s)" % (sum(1 for _ in open(big)), len(names), oc, ol, onote, ic, il, inote, r,
                                       "met" if r <= 1.5 and not inote else "not met"))


def suite(work, gfortran, yf90):
    progs = os.path.join(HERE, "..", "tests", "programs")
    with open(os.path.join(progs, "passing.txt")) as f:
        names = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    ytot = gtot = 0.0
    count = 0
    for n in names:
        src = [p for p in (os.path.join(progs, n + ".f90"), os.path.join(progs, n + ".f")) if os.path.exists(p)]
        if not src:
            continue
        d = os.path.join(work, "suite")
        os.makedirs(d, exist_ok=True)
        shutil.copy(src[0], d)
        yt, _, gt = compile_pair(yf90, gfortran, d, os.path.basename(src[0]))
        ytot += yt
        gtot += gt or 0.0
        count += 1
    print("compile -O of the program suite (%d files): yf90 %.2f s, gfortran -O2 %s s, ratio %s"
          % (count, ytot, "%.2f" % gtot if gfortran else "-", ratio(ytot, gtot)))


def best_run(exe, work, runs=3):
    best, out = None, None
    for _ in range(runs):
        t, rc, o = cpu([exe], work)
        if rc != 0:
            return None, None
        best = t if best is None else min(best, t)
        out = o
    return best, out


def kernels(work, gfortran, yf90):
    todo = [("matmul_ijk", MATMUL_IJK)] + list(kernelbench.KERNELS.items())
    print("run time at -O (best processor seconds of three runs):")
    print("  %-12s %8s %8s %8s  %s" % ("kernel", "yf90 -O", "gf -O2", "gf/yf90", "target"))
    for name, text in todo:
        d = os.path.join(work, "k_" + name)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "k.f90"), "w") as f:
            f.write(text)
        if subprocess.run([yf90, "-O", "k.f90", "-o", "y"], cwd=d, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            print("  %-12s yf90 -O failed to compile" % name)
            continue
        yt, yo = best_run(os.path.join(d, "y"), d)
        gt, go = None, None
        if gfortran and subprocess.run([gfortran, "-O2", "k.f90", "-o", "g"], cwd=d, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL).returncode == 0:
            gt, go = best_run(os.path.join(d, "g"), d)
        if yt is None:
            print("  %-12s the yf90 -O program failed" % name)
            continue
        want = 2.0 if name == "matmul_ijk" else 1.0
        speed = gt / yt if gt and yt else None
        same = "" if go is None or go.split() == yo.split() else "  OUTPUT DIFFERS"
        print("  %-12s %8.3f %8s %8s  %s%s" % (
            name, yt, "%.3f" % gt if gt is not None else "-", "%.2f" % speed if speed else "-",
            ("at least %.1f: %s" % (want, "met" if speed >= want else "not met")) if speed else "-", same))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    gfortran = shutil.which("gfortran")
    if not gfortran:
        print("optbench: gfortran is not installed: yf90's figures only")
    work = tempfile.mkdtemp(prefix="yf90-optbench-")
    try:
        npb_files(work, gfortran, yf90)
        generated(work, gfortran, yf90)
        straight(work, gfortran, yf90)
        suite(work, gfortran, yf90)
        kernels(work, gfortran, yf90)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
