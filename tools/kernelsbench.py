#!/usr/bin/env python3
"""The shared kernels (../shared/bench/kernels beside the project, or the
directory KERNELS_DIR names): each built by yf90 -O and by gfortran -O2,
and by yf90 at the default level and by gfortran -O0.  The four programs of
a kernel run in turn, three times (the second argument says how many), and
each figure is its best user processor time; the ratios (yf90 over
gfortran) are printed with the targets (at most 1.00: -O within gfortran
-O2's time, the default level within gfortran -O0's).  Checks that the
programs' check values agree (the first line of output, within 1e-6
relative, absolute below 1).

  kernelsbench.py [BUILD [RUNS]] [KERNEL ...]"""
import glob
import os
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_of(cmd, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    return after - before, p.returncode, p.stdout


def values(out):
    first = out.splitlines()[0] if out else ""
    vals = []
    for w in first.split()[1:]:
        try:
            vals.append(float(w))
        except ValueError:
            pass
    return vals


def agree(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if abs(x - y) > 1e-6 * max(1.0, abs(x), abs(y)):
            return False
    return True


def main():
    args = sys.argv[1:]
    build = args.pop(0) if args and os.path.isdir(args[0]) else "build"
    runs = int(args.pop(0)) if args and args[0].isdigit() else 3
    only = set(args)
    yf90 = os.path.join(os.path.abspath(build), "yf90")
    src = os.environ.get("KERNELS_DIR") or os.path.normpath(os.path.join(HERE, "..", "..", "shared", "bench", "kernels"))
    files = sorted(glob.glob(os.path.join(src, "*.f90")))
    if not files:
        print("kernels: none at %s: skipped" % src)
        return 0
    gfortran = shutil.which("gfortran")
    if not gfortran:
        print("kernels: gfortran is not installed: no comparison")
        return 0
    work = tempfile.mkdtemp(prefix="yf90-kernels-")
    try:
        print("kernels (%s; best user processor seconds of %d interleaved runs; ratio yf90/gfortran, target 1.00):" % (src, runs))
        print("  %-9s %8s %8s %6s   %8s %8s %6s" % ("kernel", "yf90 -O", "gf -O2", "ratio", "yf90", "gf -O0", "ratio"))
        for f in files:
            name = os.path.splitext(os.path.basename(f))[0]
            if only and name not in only:
                continue
            d = os.path.join(work, name)
            os.makedirs(d)
            shutil.copy(f, d)
            builds = [("yO", [yf90, "-O"]), ("g2", [gfortran, "-O2"]), ("y0", [yf90]), ("g0", [gfortran, "-O0"])]
            ok = True
            for tag, cc in builds:
                p = subprocess.run(cc + [name + ".f90", "-o", tag], cwd=d, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
                if p.returncode != 0:
                    print("  %-9s %s failed to build:\n%s" % (name, " ".join(os.path.basename(c) for c in cc), p.stdout))
                    ok = False
            if not ok:
                continue
            best = {}
            outs = {}
            for _ in range(runs):
                for tag, _cc in builds:
                    t, rc, out = cpu_of(["./" + tag], d)
                    if rc != 0:
                        ok = False
                    best[tag] = min(best.get(tag, t), t)
                    outs[tag] = out
            same = all(agree(values(outs["g2"]), values(outs[t])) for t in ("yO", "y0", "g0"))
            note = "" if ok and same else "  (%s)" % ("failed" if not ok else "check values differ")
            r1 = best["yO"] / best["g2"] if best["g2"] > 0 else 0.0
            r0 = best["y0"] / best["g0"] if best["g0"] > 0 else 0.0
            print("  %-9s %8.3f %8.3f %6.2f%s %8.3f %8.3f %6.2f%s%s" % (
                name, best["yO"], best["g2"], r1, "*" if r1 > 1.0 else " ",
                best["y0"], best["g0"], r0, "*" if r0 > 1.0 else " ", note))
        print("  (* above the target)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
