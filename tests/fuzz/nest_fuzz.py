#!/usr/bin/env python3
"""Random loop nests built at every optimizing setting, outputs compared
with the unoptimized build and with gfortran's.

Each seed makes one program around one to three loop nests, one to four
deep, perfectly or imperfectly nested, over integer and REAL(8) arrays of
one to four dimensions with lower bounds that are not always 1.  The
loops have constant bounds, bounds held in variables (some set from
literals, so that constant propagation sees them, some read from an
array), triangular bounds on an outer index, steps of 1, -1, 2 and -2,
and loops that run zero times or once at every depth.  Subscripts are
affine in every direction and coupling: `a(i+1, j-1)`, `a(j, i)`,
`a(n-i, 2*j-1)`, `a(i+j, i-j)`, constant and diagonal subscripts, so
that the nests carry dependences of every direction vector.  The bodies
hold updates, reductions, invariant loads, divisions by invariant
divisors, scalar temporaries, IFs and CYCLE; the DO variables are read
after their loops.  After the nests come WHERE constructs and array
intrinsics (SUM with DIM, MATMUL, CSHIFT, MAXVAL, COUNT) over strided and
reversed sections.  The nests are in the main program, in an internal
procedure using the host's arrays, in a module procedure using the
module's arrays, or in an external procedure with explicit-shape dummies.

The program is valid: the generator enumerates every nest's iteration
space and fits each subscript's constant so that every reference is in
bounds, integer values stay far from overflow (MOD after each update),
and no divisor is zero.

Settings: yf90 at -qasti=opt0 (the reference when gfortran is absent),
-O, -O -qstrict, -O -qautoinline, -O -qipa=high -qautoinline,
-qasti=opt4, -qasti=opt4:par and -qasti=opt5; gfortran -O0 is the
reference where it is installed.  Numbers are compared within 1e-9
relative (the REAL(8) divisions may be rounded differently once a
reciprocal is taken), other words exactly.  A program whose output
differs, that crashes, whose compile reports an internal check, or that
runs ten times longer than at -qasti=opt0 (and longer than a second) is
saved with every output.

usage: nest_fuzz.py YF90 [--seed N] [--count N | --seconds S] [--jobs J]
                         [--failures DIR] [--gfortran GF|none] [--settings a,b]
                         [--no-time-check] [--print]
"""
import argparse
import os
import random
import shutil
import sys
import tempfile

from genrun import build_and_run, failed, judge, run_seeds

SETTINGS = [("opt0", ["-qasti=opt0"]), ("O", ["-O"]), ("Ostrict", ["-O", "-qstrict"]),
            ("Oinline", ["-O", "-qautoinline"]), ("Oipa", ["-O", "-qipa=high", "-qautoinline"]),
            ("opt4", ["-qasti=opt4"]), ("opt4par", ["-qasti=opt4:par"]), ("opt5", ["-qasti=opt5"])]
MAXPOINTS = 6000     # iterations of one nest, so that the generator stays quick


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Loop:
    """One DO loop: its variable and its bounds as (text, value function)."""

    def __init__(self, var, lo, hi, step):
        self.var, self.lo, self.hi, self.step = var, lo, hi, step
        self.body = []          # statements (strings) and inner loops

    def values(self, env):
        lo, hi = self.lo[1](env), self.hi[1](env)
        trips = max(0, tdiv(hi - lo + self.step, self.step))
        return [lo + k * self.step for k in range(trips)], lo + trips * self.step


class Slot:
    """A place for statements in a loop body; its points are keyed by the
    object itself."""

    def __init__(self, count):
        self.count = count


class Array:
    def __init__(self, name, bounds, real=False):
        self.name, self.bounds, self.real = name, bounds, real

    def decl_shape(self):
        return ", ".join("%d:%d" % b for b in self.bounds)


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        r = self.r
        self.vars = {"n": r.randint(6, 10), "m": r.randint(5, 9), "ns": r.randint(2, 4)}
        # Half the programs set the bound variables from literals (folded by
        # constant propagation), the others read them from an array.
        self.bounds_folded = r.random() < 0.5
        self.arrays = []
        names = iter("abcdeg")
        for dims in sorted(r.sample([1, 1, 2, 2, 2, 3, 4], r.randint(3, 5))):
            ext = {1: 16, 2: 13, 3: 8, 4: 5}[dims]
            bounds = []
            for _ in range(dims):
                lo = r.choice([1, 1, 0, -2, 3])
                bounds.append((lo, lo + ext - 1))
            self.arrays.append(Array(next(names), bounds, real=False))
        for dims in r.sample([1, 2], r.randint(1, 2)):
            ext = {1: 16, 2: 13}[dims]
            self.arrays.append(Array("r%d" % dims, [(1, ext)] * dims, real=True))
        self.loopnames = ["i", "j", "k", "l"]
        self.scalars = ["s1", "s2", "t"]

    # ---- loop bounds -------------------------------------------------
    def bound(self, outer):
        """A loop bound: text and value; may use an outer index."""
        r = self.r
        x = r.random()
        if x < 0.35:
            c = r.randint(-1, 11)
            return ("%d" % c if c >= 0 else "(%d)" % c), (lambda env, c=c: c)
        if x < 0.6:
            v = r.choice(["n", "m", "ns"])
            c = r.randint(-3, 3)
            txt = v if c == 0 else "%s%+d" % (v, c)
            return txt, (lambda env, v=v, c=c: self.vars[v] + c)
        if outer:
            o = r.choice(outer)
            c = r.randint(-2, 2)
            txt = o if c == 0 else "%s%+d" % (o, c)
            return txt, (lambda env, o=o, c=c: env[o] + c)
        c = r.randint(1, 9)
        return "%d" % c, (lambda env, c=c: c)

    def make_loop(self, depth, outer):
        r = self.r
        var = self.loopnames[len(outer)]
        step = r.choice([1, 1, 1, 1, -1, -1, 2, -2])
        kind = r.random()
        if kind < 0.08:      # no trip
            lo, hi = self.bound(outer), self.bound(outer)
            lo = ("%d" % 5, lambda env: 5)
            hi = ("%d" % 2, lambda env: 2)
            if step < 0:
                lo, hi = hi, lo
        elif kind < 0.14:    # one trip
            c = r.randint(1, 6)
            lo = hi = ("%d" % c, lambda env, c=c: c)
        else:
            lo, hi = self.bound(outer), self.bound(outer)
            if step < 0 and r.random() < 0.7:
                lo, hi = hi, lo
        loop = Loop(var, lo, hi, step)
        if depth > 1:
            inner = self.make_loop(depth - 1, outer + [var])
            if r.random() < 0.4:
                loop.body.append(Slot(1))
                loop.body.append(inner)
                if r.random() < 0.5:
                    loop.body.append(Slot(1))
            else:
                loop.body.append(inner)
        else:
            loop.body.append(Slot(r.randint(1, 3)))
        return loop

    def points(self, loop, env, out, path):
        """Every point of the loop's space: out[id(stmt slot)] gets the envs."""
        vals, _ = loop.values(env)
        for v in vals:
            e = dict(env)
            e[loop.var] = v
            for item in loop.body:
                if isinstance(item, Loop):
                    self.points(item, e, out, path)
                else:
                    out.setdefault(id(item), []).append(e)
            if sum(len(x) for x in out.values()) > MAXPOINTS:
                raise OverflowError

    # ---- subscripts ----------------------------------------------------
    def subscript(self, lo, hi, envs, idx):
        """An affine subscript in lo..hi at every point of envs."""
        r = self.r
        for _ in range(8):
            x = r.random()
            if not idx or x < 0.12:
                c = r.randint(lo, hi)
                return "%d" % c
            if x < 0.55:
                v = r.choice(idx)
                coef = r.choice([1, 1, 1, -1, 2, -2])
                terms = [(coef, v)]
            elif x < 0.8 and len(idx) > 1:
                v1, v2 = r.sample(idx, 2)
                terms = [(1, v1), (r.choice([1, -1]), v2)]
            else:
                v = r.choice(idx)
                terms = [(-1, v)]
            vals = [sum(c * e[v] for c, v in terms) for e in envs] or [0]
            kmin, kmax = lo - min(vals), hi - max(vals)
            if kmin > kmax:
                continue
            k = r.randint(kmin, kmax)
            txt = ""
            for c, v in terms:
                if c == 1:
                    txt += ("+" if txt else "") + v
                elif c == -1:
                    txt += "-" + v
                else:
                    txt += ("%+d*%s" % (c, v)) if txt else "%d*%s" % (c, v)
            if k and r.random() < 0.3 and "n" not in txt:
                # The constant through a bound variable, as in a(n-i+2).
                bv = r.choice(["n", "m"])
                k2 = k - self.vars[bv]
                txt += "+%s" % bv + ("%+d" % k2 if k2 else "")
            elif k:
                txt += "%+d" % k
            return txt
        return "%d" % r.randint(lo, hi)

    def ref(self, arr, envs, idx, diagonal=False):
        subs = []
        if diagonal and len(arr.bounds) > 1 and idx:
            v = self.r.choice(idx)
            for lo, hi in arr.bounds:
                vals = [e[v] for e in envs] or [0]
                kmin, kmax = lo - min(vals), hi - max(vals)
                if kmin > kmax:
                    break
                k = self.r.randint(kmin, kmax)
                subs.append(v + ("%+d" % k if k else ""))
            if len(subs) == len(arr.bounds):
                return "%s(%s)" % (arr.name, ", ".join(subs))
            subs = []
        for lo, hi in arr.bounds:
            subs.append(self.subscript(lo, hi, envs, idx))
        return "%s(%s)" % (arr.name, ", ".join(subs))

    # ---- statements ------------------------------------------------------
    def operand(self, envs, idx, real):
        r = self.r
        arrs = [a for a in self.arrays if a.real == real] or self.arrays
        x = r.random()
        if x < 0.6:
            a = r.choice(arrs)
            txt = self.ref(a, envs, idx, diagonal=r.random() < 0.15)
            if a.real != real:
                txt = ("real(%s, 8)" if real else "int(%s)") % txt
            return txt
        if x < 0.75 and idx:
            v = r.choice(idx)
            return ("real(%s, 8)" % v) if real else v
        if x < 0.85:
            return ("real(%s, 8)" % r.choice(["s1", "t", "n"])) if real else r.choice(["s1", "t", "n", "m"])
        c = r.randint(-9, 9)
        return ("%d.0d0" % c if real else "%d" % c) if c >= 0 else ("(%d.0d0)" % c if real else "(%d)" % c)

    def statements(self, count, envs, idx, lines, ind):
        r = self.r
        for _ in range(count):
            x = r.random()
            pad = "  " * ind
            if x < 0.45:
                arr = r.choice(self.arrays)
                tgt = self.ref(arr, envs, idx, diagonal=r.random() < 0.1)
                ops = [self.operand(envs, idx, arr.real) for _ in range(r.randint(1, 3))]
                if arr.real:
                    e = " + ".join(ops)
                    lines.append(pad + "%s = mod(%s, 1000.0d0)" % (tgt, e))
                else:
                    c = r.choice([1, 2, 3, -1])
                    e = ops[0] + "".join(" %s %s" % (r.choice("+-"), o) for o in ops[1:])
                    lines.append(pad + "%s = mod(%d*(%s) + %s, 1000)" % (tgt, c, e, tgt))
            elif x < 0.6:
                op = self.operand(envs, idx, False)
                lines.append(pad + r.choice(["s1 = mod(s1*3 + %s, 100003)", "s2 = max(s2, %s)",
                                             "s2 = min(s2, %s)", "s1 = s1 + %s"]) % op)
                if "s1 + " in lines[-1] and "mod" not in lines[-1]:
                    lines[-1] = pad + "s1 = mod(s1 + %s, 100003)" % op
            elif x < 0.72:
                # Division by a loop-invariant divisor, often a load with
                # constant subscripts (scalar replacement takes it).  Without
                # -qstrict the optimizer may multiply by the divisor's
                # reciprocal, which can change a quotient's last bit (and a
                # MOD of it by much more): the divisors are powers of two,
                # whose reciprocals are exact, so that only a misplaced or
                # wrongly computed reciprocal shows.
                reals = [a for a in self.arrays if a.real]
                ints = [a for a in self.arrays if not a.real]
                arr = r.choice(reals)
                tgt = self.ref(arr, envs, idx)
                src = r.choice(ints)
                inv = self.ref(src, envs, [])
                lines.append(pad + "%s = %s / real(2 ** mod(abs(%s), 6), 8)" % (tgt, self.operand(envs, idx, True), inv))
            elif x < 0.8:
                lines.append(pad + "t = %s" % self.operand(envs, idx, False))
                arr = r.choice([a for a in self.arrays if not a.real])
                lines.append(pad + "%s = mod(t + %s, 1000)" % (self.ref(arr, envs, idx), self.operand(envs, idx, False)))
            elif x < 0.9:
                lines.append(pad + "if (mod(%s, 3) == 0) then" % self.operand(envs, idx, False))
                self.statements(1, envs, idx, lines, ind + 1)
                lines.append(pad + "end if")
            elif x < 0.95 and idx:
                lines.append(pad + "if (mod(%s, 7) == 1) cycle" % self.operand(envs, idx, False))
            else:
                arr = r.choice([a for a in self.arrays if not a.real])
                lines.append(pad + "%s = %s" % (self.ref(arr, envs, idx), self.operand(envs, idx, False)))

    def emit_loop(self, loop, envmap, idx, lines, ind):
        pad = "  " * ind
        head = "do %s = %s, %s" % (loop.var, loop.lo[0], loop.hi[0])
        if loop.step != 1:
            head += ", %d" % loop.step
        lines.append(pad + head)
        inner_idx = idx + [loop.var]
        for item in loop.body:
            if isinstance(item, Loop):
                self.emit_loop(item, envmap, inner_idx, lines, ind + 1)
            else:
                envs = envmap.get(id(item), [])
                if not envs:
                    # Never run: any subscript is as good as another, but
                    # keep them in bounds for the unoptimized reading.
                    envs = [{v: 1 for v in inner_idx}]
                self.statements(item.count, envs, inner_idx, lines, ind + 1)
        lines.append(pad + "end do")

    def nest(self, lines, ind):
        r = self.r
        for _ in range(20):
            loop = self.make_loop(r.choice([1, 2, 2, 3, 3, 4]), [])
            envmap = {}
            try:
                self.points(loop, {}, envmap, [])
            except OverflowError:
                continue
            self.emit_loop(loop, envmap, [], lines, ind)
            # The DO variables after the nest: defined, whatever the trips.
            lines.append("  " * ind + "print *, 'idx', i, j, k, l, s1, s2")
            return

    # ---- array statements over sections ---------------------------------
    def section(self, lo, hi, length):
        """A strided section of `length` elements in lo..hi (step +-1, +-2, +-3)."""
        r = self.r
        for _ in range(10):
            st = r.choice([1, 1, 2, -1, -2, 3])
            span = (length - 1) * abs(st)
            if span > hi - lo:
                continue
            first = r.randint(lo, hi - span)
            last = first + span
            if st < 0:
                first, last = last, first
            return "%d:%d" % (first, last) + ("" if st == 1 else ":%d" % st)
        return "%d:%d" % (lo, lo + length - 1)

    def array_stmts(self, lines, ind):
        r = self.r
        pad = "  " * ind
        twos = [a for a in self.arrays if len(a.bounds) == 2 and not a.real]
        ones = [a for a in self.arrays if len(a.bounds) == 1 and not a.real]
        for _ in range(r.randint(1, 4)):
            x = r.random()
            if x < 0.3 and twos:
                a, b = r.choice(twos), r.choice(twos)
                n1, n2 = r.randint(2, 6), r.randint(2, 6)
                sa = "%s(%s, %s)" % (a.name, self.section(*a.bounds[0], n1), self.section(*a.bounds[1], n2))
                sb = "%s(%s, %s)" % (b.name, self.section(*b.bounds[0], n1), self.section(*b.bounds[1], n2))
                lines.append(pad + "where (%s > %d)" % (sb, r.randint(-5, 400)))
                lines.append(pad + "  %s = mod(%s + 1, 1000)" % (sa, sb))
                if r.random() < 0.5:
                    lines.append(pad + "elsewhere")
                    lines.append(pad + "  %s = %d" % (sa, r.randint(-9, 9)))
                lines.append(pad + "end where")
            elif x < 0.5 and twos and ones:
                a, v = r.choice(twos), r.choice(ones)
                n1, n2 = r.randint(2, 6), r.randint(2, 6)
                dim = r.choice([1, 2])
                sa = "%s(%s, %s)" % (a.name, self.section(*a.bounds[0], n1), self.section(*a.bounds[1], n2))
                sv = "%s(%s)" % (v.name, self.section(*v.bounds[0], n2 if dim == 1 else n1))
                lines.append(pad + "%s = mod(sum(%s, dim=%d), 1000)" % (sv, sa, dim))
            elif x < 0.65 and twos:
                a, b, c = r.choice(twos), r.choice(twos), r.choice(twos)
                n1, n2, n3 = r.randint(2, 4), r.randint(2, 4), r.randint(2, 4)
                sa = "%s(%s, %s)" % (a.name, self.section(*a.bounds[0], n1), self.section(*a.bounds[1], n3))
                sb = "%s(%s, %s)" % (b.name, self.section(*b.bounds[0], n1), self.section(*b.bounds[1], n2))
                sc = "%s(%s, %s)" % (c.name, self.section(*c.bounds[0], n2), self.section(*c.bounds[1], n3))
                if r.random() < 0.5:
                    lines.append(pad + "%s = mod(matmul(%s, %s), 1000)" % (sa, sb, sc))
                else:
                    lines.append(pad + "where (matmul(%s, %s) > 0) %s = 0" % (sb, sc, sa))
            elif x < 0.8 and ones:
                v, w = r.choice(ones), r.choice(ones)
                n = r.randint(3, 10)
                sv = "%s(%s)" % (v.name, self.section(*v.bounds[0], n))
                sw = "%s(%s)" % (w.name, self.section(*w.bounds[0], n))
                lines.append(pad + "%s = cshift(%s, %s)" % (sv, sw, r.choice(["1", "-2", "ns", "-ns"])))
            elif ones:
                v = r.choice(ones)
                n = r.randint(3, 10)
                sv = "%s(%s)" % (v.name, self.section(*v.bounds[0], n))
                lines.append(pad + "s1 = mod(s1 + maxval(%s) + count(%s > 0) + sum(%s), 100003)" % (sv, sv, sv))

    # ---- the program ----------------------------------------------------------
    def checksums(self, lines, ind):
        pad = "  " * ind
        for a in self.arrays:
            if a.real:
                lines.append(pad + "print *, '%s', sum(%s), maxval(%s)" % (a.name, a.name, a.name))
            else:
                w = "mod(%s, 97)" % a.name
                lines.append(pad + "print *, '%s', sum(%s), sum(%s * %s), maxval(%s), minval(%s)" %
                             (a.name, a.name, a.name, w, a.name, a.name))

    def init(self, lines, ind):
        pad = "  " * ind
        for a in self.arrays:
            size = 1
            for lo, hi in a.bounds:
                size *= hi - lo + 1
            shape = ", ".join("%d" % (hi - lo + 1) for lo, hi in a.bounds)
            m = self.r.randint(31, 89)
            c = self.r.randint(0, 20)
            if a.real:
                e = "(/ (real(mod(q * %d + %d, 101) - 50, 8) * 0.5d0, q = 1, %d) /)" % (m, c, size)
            else:
                e = "(/ (mod(q * %d + %d, 101) - 50, q = 1, %d) /)" % (m, c, size)
            if len(a.bounds) == 1:
                lines.append(pad + "%s = %s" % (a.name, e))
            else:
                lines.append(pad + "%s = reshape(%s, (/ %s /))" % (a.name, e, shape))
        lines.append(pad + "i = -7; j = -7; k = -7; l = -7; s1 = 0; s2 = 0; t = 1")

    def body(self, lines, ind):
        for _ in range(self.r.randint(1, 3)):
            self.nest(lines, ind)
        self.array_stmts(lines, ind)
        self.nest(lines, ind)

    def program(self):
        r = self.r
        decls = []
        for a in self.arrays:
            decls.append("%s :: %s(%s)" % ("real(8)" if a.real else "integer", a.name, a.decl_shape()))
        scal = "integer :: i, j, k, l, s1, s2, t, q"
        bvars = "integer :: n, m, ns, nv(3)"
        setb = (["n = %d" % self.vars["n"], "m = %d" % self.vars["m"], "ns = %d" % self.vars["ns"]]
                if self.bounds_folded else
                ["nv = (/ %d, %d, %d /)" % (self.vars["n"], self.vars["m"], self.vars["ns"]),
                 "n = nv(1)", "m = nv(2)", "ns = nv(3)"])
        where = r.choice(["main", "internal", "module", "external"])
        out = []
        if where == "module":
            out += ["module store", "  implicit none"] + ["  " + d for d in decls] + \
                   ["  " + bvars, "contains", "  subroutine work()", "    " + scal]
            body = []
            self.init(body, 2)
            self.body(body, 2)
            self.checksums(body, 2)
            out += body + ["  end subroutine", "end module", "",
                           "program p", "  use store", "  implicit none"]
            out += ["  " + s for s in setb] + ["  call work()", "end program"]
        elif where == "external":
            dummies = ", ".join(a.name for a in self.arrays)
            out += ["subroutine work(%s, n, m, ns)" % dummies, "  implicit none",
                    "  integer :: n, m, ns"] + ["  " + d for d in decls] + ["  " + scal]
            body = []
            self.init(body, 1)
            self.body(body, 1)
            self.checksums(body, 1)
            out += body + ["end subroutine", "",
                           "program p", "  implicit none"] + ["  " + d for d in decls] + ["  " + bvars]
            out += ["  " + s for s in setb] + ["  call work(%s, n, m, ns)" % dummies, "end program"]
        else:
            out += ["program p", "  implicit none"] + ["  " + d for d in decls] + ["  " + bvars, "  " + scal]
            out += ["  " + s for s in setb]
            body = []
            if where == "internal":
                out += ["  call work()", "contains", "  subroutine work()"]
                self.init(body, 2)
                self.body(body, 2)
                self.checksums(body, 2)
                out += body + ["  end subroutine"]
            else:
                self.init(body, 1)
                self.body(body, 1)
                self.checksums(body, 1)
                out += body
            out += ["end program"]
        return "\n".join(out) + "\n"


def wrap(line):
    """Free form allows 132 characters: longer statements are continued
    after a comma or a blank."""
    out = []
    while len(line) > 100:
        cut = max(line.rfind(", ", 40, 100), line.rfind(" ", 40, 100))
        if cut < 0:
            cut = 100
        out.append(line[:cut + 1] + " &")
        line = "      & " + line[cut + 1:]
    return out + [line]


def program(seed):
    return "\n".join(w for line in Gen(seed).program().splitlines() for w in wrap(line)) + "\n"


# ---- running ---------------------------------------------------------------
def check_one(seed, yf90, gfortran, settings, time_check=True):
    src = program(seed)
    d = tempfile.mkdtemp(prefix="nestfuzz.")
    try:
        with open(os.path.join(d, "t.f90"), "w") as f:
            f.write(src)
        outs = []
        for name, flags in settings:
            out, secs = build_and_run(yf90, flags, d, "y_" + name, 60)
            outs.append((name, out, secs))
        ref_name, ref, ref_secs = outs[0]
        notes = []
        if gfortran:
            gout, _ = build_and_run(gfortran, ["-w", "-O0"], d, "g", 60)
            outs.append(("gfortran", gout, 0))
            if failed(gout):
                # gfortran's own faults (it stops on some WHERE masks of
                # MATMUL over reversed sections): the unoptimized build
                # stays the reference, and the run says so.
                notes.append("gfortran failed (compared with -qasti=opt0)")
            else:
                ref_name, ref = "gfortran", gout
        bad = judge(outs, ref_name, ref, 1e-9, skip=("gfortran",) if notes else ())
        for name, out, secs in outs:
            if time_check and name != ref_name and not failed(out) and secs > 1.0 and secs > 10 * max(ref_secs, 0.01):
                bad.append(name + ":slow(%.2fs against %.2fs)" % (secs, ref_secs))
        return seed, bad, src, outs, notes
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("yf90")
    ap.add_argument("--seed", type=int, default=int(os.environ.get("YF90_NEST_SEED", "1")))
    ap.add_argument("--count", type=int, default=0)
    ap.add_argument("--seconds", type=float, default=0)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--failures", default="nest_failures")
    ap.add_argument("--gfortran", default="")
    ap.add_argument("--settings", default="")
    ap.add_argument("--no-time-check", action="store_true",
                    help="do not report programs that run ten times longer than unoptimized (for runs on loaded machines)")
    ap.add_argument("--print", action="store_true", help="print the program of --seed and stop")
    args = ap.parse_args()
    if args.print:
        sys.stdout.write(program(args.seed))
        return 0
    yf90 = os.path.abspath(args.yf90)
    gfortran = "" if args.gfortran == "none" else (args.gfortran or shutil.which("gfortran") or "")
    settings = SETTINGS
    if args.settings:
        want = args.settings.split(",")
        settings = [s for s in SETTINGS if s[0] == "opt0" or s[0] in want]
    if not args.count and not args.seconds:
        args.count = 100
    print("nest: first seed %d, settings %s, reference %s" %
          (args.seed, " ".join(s[0] for s in settings), "gfortran" if gfortran else "opt0"), flush=True)
    return run_seeds("nest", args, lambda seed: check_one(seed, yf90, gfortran, settings, not args.no_time_check))


if __name__ == "__main__":
    sys.exit(main())
