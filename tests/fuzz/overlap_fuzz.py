#!/usr/bin/env python3
"""Random overlapping array assignments, compiled by yf90 and checked.

Each seed makes one program of array assignments whose two sides are
sections of one array (strided, reversed, crossing dimensions, through
TRANSPOSE, under WHERE, with single elements of the array read on the
right side, bounds in terms of a subroutine's arguments, a pointer to a
section of a TARGET array against itself, its alias and its target) and prints the
array after each.  The program is built by
yf90 at the default level and at -O, and its output must be what
Fortran's semantics give, which the script computes itself (another
compiler's build is no oracle here: some of these forms trip its own
overlap analysis).  Such assignments need the whole right side read
before any element is stored, so a dependence answer that is too narrow,
or a loop order that ignores it, shows as a wrong result.

usage: overlap_fuzz.py YF90 FIRST_SEED COUNT
"""
import os
import random
import subprocess
import sys
import tempfile

from internal_check import internal_check


def rng(r, n, cnt):
    while True:
        lo = r.randint(1, n)
        st = r.choice([1, 1, 2, -1, -2, 3])
        hi = lo + st * (cnt - 1)
        if 1 <= hi <= n:
            return (lo, hi, st)


def text(s):
    return "%d:%d:%d" % s


def idx(s):
    lo, hi, st = s
    return list(range(lo, hi + (1 if st > 0 else -1), st))


def fmt(vals, width, per_line):
    lines = []
    for i in range(0, len(vals), per_line):
        lines.append("".join(str(v).rjust(width) for v in vals[i:i + per_line]))
    return "\n".join(lines) + "\n"


def program(seed):
    """The Fortran source of one seed and the output Fortran's semantics
    give it, computed here: every right side is evaluated whole before any
    element of the left side is stored."""
    r = random.Random(seed)
    nval, mval = r.randint(1, 6), r.randint(1, 6)
    out = ["program t", "  integer :: a(20), b(8,8), i, k", "  logical :: m(8,8)"]
    want = []
    for _ in range(6):
        a = [0] + [i * i for i in range(1, 21)]
        out.append("  a = (/ (i*i, i=1,20) /)")
        cnt = r.randint(1, 6)
        ls, rs = rng(r, 20, cnt), rng(r, 20, cnt)
        kind = r.randint(0, 2)
        e = r.randint(1, 20)
        op = ["", " + 1", " * 2 + a(%d)" % e][kind]
        vals = [a[i] for i in idx(rs)]
        vals = [v if kind == 0 else v + 1 if kind == 1 else 2 * v + a[e] for v in vals]
        for i, v in zip(idx(ls), vals):
            a[i] = v
        out.append("  a(%s) = a(%s)%s" % (text(ls), text(rs), op))
        out.append("  print '(20i5)', a")
        want.append(fmt(a[1:], 5, 20))
    for _ in range(6):
        b = {(i, j): (j - 1) * 8 + i for i in range(1, 9) for j in range(1, 9)}
        out.append("  b = reshape((/ (i, i=1,64) /), (/8,8/))")
        c1, c2 = r.randint(1, 4), r.randint(1, 4)
        lr, lc = rng(r, 8, c1), rng(r, 8, c2)
        lhs = "b(%s,%s)" % (text(lr), text(lc))
        if r.random() < 0.5:
            rr, rc = rng(r, 8, c1), rng(r, 8, c2)
            rhs = "b(%s,%s)" % (text(rr), text(rc))
            val = [[b[(i, j)] for j in idx(rc)] for i in idx(rr)]
        else:
            rr, rc = rng(r, 8, c2), rng(r, 8, c1)
            rhs = "transpose(b(%s,%s))" % (text(rr), text(rc))
            val = [[b[(i, j)] for i in idx(rr)] for j in idx(rc)]
        kind = r.randint(0, 2)
        if kind == 1:
            p, q = r.randint(1, 8), r.randint(1, 8)
            extra = " + b(%d,%d)" % (p, q)
            val = [[v + b[(p, q)] for v in row] for row in val]
        elif kind == 2:
            er, ec = rng(r, 8, c1), rng(r, 8, c2)
            extra = " - b(%s,%s)" % (text(er), text(ec))
            sub = [[b[(i, j)] for j in idx(ec)] for i in idx(er)]
            val = [[v - w for v, w in zip(row, srow)] for row, srow in zip(val, sub)]
        else:
            extra = ""
        x = r.random()
        if x < 0.3:
            mr, mc = rng(r, 8, c1), rng(r, 8, c2)
            mask = [[b[(i, j)] % 3 == 0 for j in idx(mc)] for i in idx(mr)]
            out.append("  m = mod(b, 3) == 0")
            out.append("  where (m(%s,%s)) %s = %s%s" % (text(mr), text(mc), lhs, rhs, extra))
        elif x < 0.45:
            cs, ds = rng(r, 8, c2), rng(r, 8, c2)
            out.append("  do k = 1, 2")
            out.append("    b(k,%s) = b(k+1,%s)" % (text(cs), text(ds)))
            out.append("  end do")
            for k in (1, 2):
                row = [b[(k + 1, j)] for j in idx(ds)]
                for j, v in zip(idx(cs), row):
                    b[(k, j)] = v
            mask = None
            val = None
        else:
            out.append("  %s = %s%s" % (lhs, rhs, extra))
            mask = [[True] * c2 for _ in range(c1)]
        if val is not None:
            for ii, i in enumerate(idx(lr)):
                for jj, j in enumerate(idx(lc)):
                    if mask[ii][jj]:
                        b[(i, j)] = val[ii][jj]
        out.append("  print '(8i4)', b")
        want.append(fmt([b[(i, j)] for j in range(1, 9) for i in range(1, 9)], 4, 8))
    out.append("  call s(%d, %d)" % (nval, mval))
    out.append("  call ps")
    out.append("end program")
    out.extend(symbolic(r, nval, mval, want))
    out.extend(pointers(r, want))
    return "\n".join(out) + "\n", "".join(want)


def symbolic(r, nval, mval, want):
    """A subroutine of assignments whose section bounds are c*N+k and c*M+k
    with N and M its arguments: the dependence test sees symbolic terms
    (its exact stage for the pairs that name two variables)."""
    val = {"n": nval, "m": mval}
    out = ["subroutine s(n, m)", "  integer :: n, m, a(40), i"]

    def bound(v, c, x):
        k = x - c * val[v]
        term = v if c == 1 else "-%s" % v if c == -1 else "%d*%s" % (c, v)
        return "%s%+d" % (term, k) if k else term

    def section(cnt):
        lo, hi, st = rng(r, 40, cnt)
        v, c = r.choice("nm"), r.choice([1, 1, 2, 2, -1, 3])
        return "%s:%s:%d" % (bound(v, c, lo), bound(v, c, hi), st), (lo, hi, st)

    for _ in range(8):
        a = [0] + [i * i for i in range(1, 41)]
        out.append("  a = (/ (i*i, i=1,40) /)")
        cnt = r.randint(1, 8)
        (lt, ls), (rt, rs) = section(cnt), section(cnt)
        vals = [a[i] + 1 for i in idx(rs)]
        for i, v in zip(idx(ls), vals):
            a[i] = v
        out.append("  a(%s) = a(%s) + 1" % (lt, rt))
        out.append("  print '(20i5)', a")
        want.append(fmt(a[1:], 5, 20))
    out.append("end subroutine")
    return out


def pointers(r, want):
    """A subroutine of assignments among a TARGET array W, a pointer P to
    a section of it (strided, reversed) or to the whole of it, and a
    pointer Q to a section of P, to P itself or to another section of W:
    the pointer against itself shifted, against its alias and against its
    target, under WHERE and with vector subscripts."""
    lo = r.choice([1, 1, -4, 0])
    hi = lo + 29
    out = ["subroutine ps", "  integer, target :: w(%d:%d)" % (lo, hi),
           "  integer, pointer :: p(:), q(:)", "  integer :: iv(30), i, k"]

    def section(lb, size, cnt):
        a, b, st = rng(r, size, cnt)
        return (a + lb - 1, b + lb - 1, st)

    def point():
        """Points P and Q afresh; returns the objects: name -> (lower
        bound, the W subscripts of its elements in order)."""
        objs = {"w": (lo, list(range(lo, hi + 1)))}
        if r.random() < 0.3:
            out.append("  p => w")
            objs["p"] = (lo, list(range(lo, hi + 1)))
        else:
            sec = section(lo, 30, r.randint(4, 15))
            out.append("  p => w(%s)" % text(sec))
            objs["p"] = (1, idx(sec))
        plb, pel = objs["p"]
        x = r.random()
        if x < 0.25:
            out.append("  q => p")
            objs["q"] = objs["p"]
        elif x < 0.6:
            sec = section(plb, len(pel), r.randint(1, len(pel)))
            out.append("  q => p(%s)" % text(sec))
            objs["q"] = (1, [pel[i - plb] for i in idx(sec)])
        else:
            sec = section(lo, 30, r.randint(1, 15))
            out.append("  q => w(%s)" % text(sec))
            objs["q"] = (1, idx(sec))
        return objs

    for _ in range(10):
        w = {i: 3 * i for i in range(lo, hi + 1)}
        out.append("  w = (/ (3*i, i=%d,%d) /)" % (lo, hi))
        objs = point()
        ln, rn = r.choice("ppppqw"), r.choice("ppppqw")
        (llb, lel), (rlb, rel) = objs[ln], objs[rn]
        cnt = r.randint(1, min(len(lel), len(rel)))
        whole = ln == "p" and rn == "p" and r.random() < 0.3
        if whole:
            ls, rs = None, None
            lt, rt = "p", "p"
            lw, rw = lel, rel
        else:
            ls, rs = section(llb, len(lel), cnt), section(rlb, len(rel), cnt)
            lt, rt = "%s(%s)" % (ln, text(ls)), "%s(%s)" % (rn, text(rs))
            lw, rw = [lel[i - llb] for i in idx(ls)], [rel[i - rlb] for i in idx(rs)]
        cnt = len(lw)
        perm = list(range(1, cnt + 1))
        r.shuffle(perm)
        vec = r.random()
        if vec < 0.15 and not whole:
            # L(section)(perm) written through a vector subscript of L's
            # own index space.
            lsub = idx(ls)
            out.append("  iv(1:%d) = (/ %s /)" % (cnt, ", ".join(str(lsub[k - 1]) for k in perm)))
            lt = "%s(iv(1:%d))" % (ln, cnt)
            lw = [lel[lsub[k - 1] - llb] for k in perm]
        elif vec < 0.3 and not whole:
            rsub = idx(rs)
            out.append("  iv(1:%d) = (/ %s /)" % (cnt, ", ".join(str(rsub[k - 1]) for k in perm)))
            rt = "%s(iv(1:%d))" % (rn, cnt)
            rw = [rel[rsub[k - 1] - rlb] for k in perm]
        kind = r.randint(0, 4)
        en = r.choice("pqw")
        elb, eel = objs[en]
        e = r.randint(elb, elb + len(eel) - 1)
        ev = w[eel[e - elb]]
        kv = r.randint(-2, 3)
        if kind == 3:
            out.append("  k = %d" % kv)
        # a local scalar, and a bound inquiry of the pointer itself
        extra = ["", " + 1", " - %s(%d)" % (en, e), " + k", " + size(%s)" % en][kind]
        vals = [w[i] + [0, 1, -ev, kv, len(eel)][kind] for i in rw]
        if r.random() < 0.35:
            # WHERE (mask) L = R ELSEWHERE L = L * 2: the mask first, the
            # first assignment whole, then the second.
            mn = r.choice("pqw")
            mlb, mel = objs[mn]
            if len(mel) >= cnt and not whole:
                ms = section(mlb, len(mel), cnt)
                mt, mw = "%s(%s)" % (mn, text(ms)), [mel[i - mlb] for i in idx(ms)]
            else:
                mt, mw = rt, rw
            mask = [w[i] % 2 == 0 for i in mw]
            out.append("  where (mod(%s, 2) == 0)" % mt)
            out.append("    %s = %s%s" % (lt, rt, extra))
            out.append("  elsewhere")
            out.append("    %s = %s * 2" % (lt, lt))
            out.append("  end where")
            for i, v, m in zip(lw, vals, mask):
                if m:
                    w[i] = v
            for i, m in zip(lw, mask):
                if not m:
                    w[i] = 2 * w[i]
        else:
            out.append("  %s = %s%s" % (lt, rt, extra))
            for i, v in zip(lw, vals):
                w[i] = v
        out.append("  print '(10i6)', w")
        want.append(fmt([w[i] for i in range(lo, hi + 1)], 6, 10))
    out.append("end subroutine")
    return out


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, internal_check(p.stdout + p.stderr)


def main():
    yf90, first, count = os.path.abspath(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    bad = 0
    with tempfile.TemporaryDirectory() as d:
        for seed in range(first, first + count):
            src, want = program(seed)
            with open(os.path.join(d, "t.f90"), "w") as f:
                f.write(src)
            for flags in ([], ["-O"]):
                rc, _, check = run([yf90] + flags + ["t.f90", "-o", "y"], d)
                got = run(["./y"], d)[1] if rc == 0 else "(compile failed)"
                if check:
                    got = "(internal check: %s)\n" % check
                if got != want:
                    bad += 1
                    print("seed %d %s: outputs differ\n%s--- want\n%s--- got\n%s" %
                          (seed, " ".join(flags) or "default", src, want, got))
    print("%d seeds, %d differing builds" % (count, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
