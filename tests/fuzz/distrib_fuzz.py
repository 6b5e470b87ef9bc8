#!/usr/bin/env python3
"""Random DO loops of several statements, compiled by yf90 and checked.

Each seed makes one program of four DO loops over INTEGER arrays whose
statements read and write the arrays at offsets -2 .. 2 of the loop index,
through a scalar temporary, into a sum, or under a logical IF, and prints
the arrays and the sum.  Loop distribution splits such loops along the
components of their dependence graphs and may change the order of the
statements, so a dependence that the graph misses, or a loop order that
ignores one, shows as a wrong result.  The script computes what the
program must print (integer arithmetic, so the oracle is exact), and the
program is built at -O and at -qasti=opt4.

usage: distrib_fuzz.py YF90 FIRST_SEED COUNT
"""
import os
import random
import subprocess
import sys
import tempfile

from internal_check import internal_check

N = 20
ARRAYS = "abcd"


def fmod(x, m):
    # Fortran MOD: the sign of the dividend.
    r = abs(x) % m
    return r if x >= 0 else -r


def make(seed):
    r = random.Random(seed)
    src = ["program f", "  integer, parameter :: n = %d" % N,
           "  integer :: a(n), b(n), c(n), d(n), t, s, i", "  s = 0", "  t = 0"]
    v = {x: [0] * (N + 1) for x in ARRAYS}
    for k, x in enumerate(ARRAYS):
        src += ["  do i = 1, n", "    %s(i) = mod(i * %d + %d, 7)" % (x, k + 3, k), "  end do"]
        for i in range(1, N + 1):
            v[x][i] = (i * (k + 3) + k) % 7
    sc = {"s": 0, "t": 0}
    for _ in range(4):
        lo, hi = r.randint(3, 5), r.randint(14, 17)
        body = []
        for _ in range(r.randint(2, 4)):
            lhs, o = r.choice(ARRAYS), r.randint(-2, 2)
            r1, o1 = r.choice(ARRAYS), r.randint(-2, 2)
            r2, o2 = r.choice(ARRAYS), r.randint(-2, 2)
            k = r.random()
            if k < 0.15:
                body.append(("temp", lhs, o, r1, o1, r2, o2))
            elif k < 0.25:
                body.append(("sum", lhs, o, r1, o1, r2, o2))
            elif k < 0.35:
                body.append(("if", lhs, o, r1, o1, r2, o2))
            else:
                body.append(("set", lhs, o, r1, o1, r2, o2))
        src.append("  do i = %d, %d" % (lo, hi))
        for kind, lhs, o, r1, o1, r2, o2 in body:
            if kind == "temp":
                src.append("    t = %s(i%+d) * 2" % (r1, o1))
                src.append("    %s(i%+d) = mod(t + %s(i%+d), 1009)" % (lhs, o, r2, o2))
            elif kind == "sum":
                src.append("    s = mod(s + %s(i%+d), 1009)" % (r1, o1))
            elif kind == "if":
                src.append("    if (%s(i%+d) > 3) %s(i%+d) = %s(i%+d) - 1" % (r1, o1, lhs, o, r2, o2))
            else:
                src.append("    %s(i%+d) = mod(%s(i%+d) + 3 * %s(i%+d), 1009)" % (lhs, o, r1, o1, r2, o2))
        src.append("  end do")
        for i in range(lo, hi + 1):
            for kind, lhs, o, r1, o1, r2, o2 in body:
                if kind == "temp":
                    sc["t"] = v[r1][i + o1] * 2
                    v[lhs][i + o] = fmod(sc["t"] + v[r2][i + o2], 1009)
                elif kind == "sum":
                    sc["s"] = fmod(sc["s"] + v[r1][i + o1], 1009)
                elif kind == "if":
                    if v[r1][i + o1] > 3:
                        v[lhs][i + o] = v[r2][i + o2] - 1
                else:
                    v[lhs][i + o] = fmod(v[r1][i + o1] + 3 * v[r2][i + o2], 1009)
    for x in ARRAYS:
        src.append("  print '(10i6)', %s" % x)
    src.append("  print '(2i6)', s, t")
    src.append("end program")
    want = []
    for x in ARRAYS:
        vals = v[x][1:]
        for j in range(0, N, 10):
            want.append("".join("%6d" % y for y in vals[j:j + 10]))
    want.append("%6d%6d" % (sc["s"], sc["t"]))
    return "\n".join(src) + "\n", want


def main():
    yf90, first, count = os.path.abspath(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    bad = 0
    with tempfile.TemporaryDirectory(prefix="yf90-distfuzz-") as work:
        for seed in range(first, first + count):
            src, want = make(seed)
            path = os.path.join(work, "f.f90")
            with open(path, "w") as f:
                f.write(src)
            for flag in ("-O", "-qasti=opt4"):
                exe = os.path.join(work, "f")
                if os.path.exists(exe):
                    os.remove(exe)
                comp = subprocess.run([yf90, flag, "f.f90", "-o", "f"], cwd=work, capture_output=True, text=True)
                check = internal_check(comp.stdout + comp.stderr)
                if check:
                    print("seed %d %s: internal check: %s\n%s" % (seed, flag, check, src))
                    bad += 1
                    continue
                if not os.path.exists(exe):
                    print("seed %d %s: no program\n%s%s" % (seed, flag, comp.stdout, comp.stderr))
                    bad += 1
                    continue
                run = subprocess.run([exe], cwd=work, capture_output=True, text=True, timeout=30)
                got = run.stdout.splitlines()
                if got != want:
                    print("seed %d %s: wrong result\n%s\ngot:\n%s\nwant:\n%s" %
                          (seed, flag, src, "\n".join(got), "\n".join(want)))
                    bad += 1
    print("distrib_fuzz: %d programs, %d failures" % (count, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
