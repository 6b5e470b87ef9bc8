#!/usr/bin/env python3
"""Random programs compiled at several optimization levels, outputs compared.

Each seed makes one Fortran 90 program: a main program and a few
procedures whose statements are drawn at random -- assignments of
bounded integer expressions, DO loops (constant and run-time bounds,
negative steps, EXIT and CYCLE), DO WHILE loops with a counter, block and
logical IFs (many with conditions that are constant once the constants
have been propagated), SELECT CASE, forward and computed GO TO,
EQUIVALENCEd arrays and scalars, COMMON blocks changed by the procedures,
pointers to scalars and to array sections, CSHIFT with run-time shifts,
SPREAD and SUM with a run-time DIM, DATA-initialised variables (some
never assigned, some assigned), REAL values that stay exact -- and a
running checksum that is printed with every variable at the end and at a
few points on the way.

The programs are valid and their results are defined: every variable is
set before it is read, every integer stays far from overflow (values are
kept within +-1000 by MOD, products only of bounded operands), every
subscript is in range (reduced by MOD or a loop index over the bounds),
every divisor is non-zero, every loop ends, functions have no side
effects (so an optimizer may drop a call whose value is not needed), and
no actual argument is associated with another or with COMMON.  The REAL
operations are exact, so their order does not matter either.

The program is built by yf90 at -qasti=opt0 (the reference), at -O, at
-qasti=opt4, at -O with automatic inlining and at -O with inlining and the
whole-program step (-qipa=high); all outputs must be the same, and no
compile may report an internal check.  A program that differs (or
fails to build or run at one level only) is written to the failure
directory with the outputs.

usage: optdiff_fuzz.py YF90 [--seed N] [--seconds S] [--count N]
                            [--failures DIR] [--gfortran GF]
--seconds bounds the time (programs with seeds N, N+1, ... until then),
--count the number of programs; --gfortran also builds each program with
gfortran (its run-time checks on, to test the generator itself) and
compares its output with every level's.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

from internal_check import internal_check

LEVELS = [("opt0", ["-qasti=opt0"]), ("O", ["-O"]), ("opt4", ["-qasti=opt4"]),
          ("inline", ["-O", "-qautoinline"]), ("ipa", ["-O", "-qipa=high", "-qautoinline"])]
BIG = 1000          # every integer variable stays in (-BIG, BIG)
LIMIT = 10 ** 7     # no intermediate value goes beyond this


class Gen:
    def __init__(self, r):
        self.r = r
        self.lines = []
        self.ind = 1
        self.label = 100
        self.loop_vars = []   # (name, lo, hi) of the enclosing DO loops
        self.in_loop = 0
        self.nest = 0         # subscripts inside subscripts are constants
        # Half the programs read literals far more often than variables.
        self.const_bias = r.random() < 0.5

    def emit(self, s):
        s = "  " * self.ind + s
        # Free form allows 132 characters: longer statements are continued
        # after a comma or a blank.
        while len(s) > 100:
            cut = max(s.rfind(",", 40, 100), s.rfind(" ", 40, 100))
            if cut < 0:
                cut = 100
            self.lines.append(s[:cut + 1] + " &")
            s = "      & " + s[cut + 1:]
        self.lines.append(s)

    def new_label(self):
        self.label += 10
        return self.label

    # ---- expressions -------------------------------------------------
    def iexpr(self, depth=2):
        """An integer expression and a bound on its magnitude."""
        r = self.r
        x = r.random()
        if depth <= 0 or x < 0.25:
            return self.atom()
        if x < 0.45:
            (a, ba), (b, bb) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            op = r.choice("+-")
            return "%s %s %s" % (a, op, self.paren(b)), ba + bb
        if x < 0.55:
            a, ba = self.iexpr(depth - 1)
            c = r.choice([0, 1, 2, 3, -1, 7])
            if r.random() < 0.5:
                return "%s * %d" % (self.paren(a), c) if c >= 0 else "%s * (%d)" % (self.paren(a), c), ba * abs(c)
            return "%d * %s" % (c, self.paren(a)) if c >= 0 else "(%d) * %s" % (c, self.paren(a)), ba * abs(c)
        if x < 0.62:
            (a, ba), (b, bb) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            if ba * bb > LIMIT:
                return "mod(%s, 97) * mod(%s, 89)" % (a, b), 96 * 88
            return "%s * %s" % (self.paren(a), self.paren(b)), ba * bb
        if x < 0.70:
            a, ba = self.iexpr(depth - 1)
            c = r.randint(1, 60)
            return "mod(%s, %d)" % (a, c), c - 1
        if x < 0.75:
            (a, ba), (b, bb) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            return "%s / (abs(%s) + 1)" % (self.paren(a), b), ba
        if x < 0.79:
            a, ba = self.iexpr(depth - 1)
            c = r.choice([1, 2, 3, 7, -4])
            return "%s / %s" % (self.paren(a), c if c > 0 else "(%d)" % c), ba
        if x < 0.84:
            (a, ba), (b, bb) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            f = r.choice(["max", "min"])
            return "%s(%s, %s)" % (f, a, b), max(ba, bb)
        if x < 0.87:
            (a, ba), (b, bb) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            f = r.choice(["abs(%s)", "sign(%s, %s)", "dim(%s, %s)"])
            if f == "abs(%s)":
                return f % a, ba
            return f % (a, b), ba + (bb if f.startswith("dim") else 0)
        if x < 0.90 and self.funcs:
            (a, _), (b, _) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            return "%s(mod(%s, %d), mod(%s, %d))" % (r.choice(self.funcs), a, BIG, b, BIG), BIG
        if x < 0.93 and self.arrays:
            name, n = r.choice(self.arrays)
            f = r.choice(["sum(%s)", "maxval(%s)", "minval(%s)", "sum(%s(%s))"])
            if f == "sum(%s(%s))":
                lo = r.randint(1, n)
                hi = r.randint(lo, n)
                return f % (name, "%d:%d" % (lo, hi)), BIG * (hi - lo + 1)
            return f % name, BIG * n
        if x < 0.96:
            c, _ = self.cond(depth - 1)
            (a, ba), (b, bb) = self.iexpr(depth - 1), self.iexpr(depth - 1)
            return "merge(%s, %s, %s)" % (a, b, c), max(ba, bb)
        a, ba = self.iexpr(depth - 1)
        if ba < 1000:
            return "%s ** 2" % self.paren(a), ba * ba
        return "2 ** %d" % r.randint(0, 12), 4096

    def paren(self, s):
        return s if s.replace("_", "").isalnum() else "(%s)" % s

    def atom(self):
        r = self.r
        x = r.random()
        if self.const_bias:
            x *= 0.5   # literals and loop indices, the stuff of folding
        if x < 0.3:
            c = r.randint(-20, 50)
            return ("%d" % c if c >= 0 else "(%d)" % c), abs(c)
        if x < 0.45 and self.loop_vars:
            v, lo, hi = r.choice(self.loop_vars)
            return v, max(abs(lo), abs(hi)) + 1
        if x < 0.65 and self.arrays:
            name, n = r.choice(self.arrays)
            return "%s(%s)" % (name, self.index(n)), BIG
        if x < 0.70 and self.consts:
            return r.choice(self.consts), BIG
        return r.choice(self.scalars), BIG

    def index(self, n):
        """A subscript in 1..n."""
        r = self.r
        for v, lo, hi in self.loop_vars:
            if 1 <= min(lo, hi) and max(lo, hi) <= n and r.random() < 0.6:
                return v
        if r.random() < 0.3 or self.nest > 0:
            return str(r.randint(1, n))
        self.nest += 1
        e, _ = self.iexpr(1)
        self.nest -= 1
        return "1 + mod(abs(%s), %d)" % (e, n)

    def cond(self, depth=1):
        r = self.r
        x = r.random()
        if x < 0.1:
            return r.choice([".true.", ".false."]), 0
        if x < 0.2 and self.consts:
            c = r.choice(self.consts)
            return "%s %s %d" % (c, r.choice(["==", "/=", "<", ">="]), r.randint(-2, 10)), 0
        if x < 0.3:
            return "%d %s %d" % (r.randint(0, 5), r.choice(["<", ">", "==", "/="]), r.randint(0, 5)), 0
        if x < 0.4 and depth > 0:
            (a, _), (b, _) = self.cond(depth - 1), self.cond(depth - 1)
            return "(%s) %s (%s)" % (a, r.choice([".and.", ".or.", ".eqv.", ".neqv."]), b), 0
        if x < 0.45 and depth > 0:
            return ".not. (%s)" % self.cond(depth - 1)[0], 0
        if x < 0.5 and self.logicals:
            return r.choice(self.logicals), 0
        (a, _), (b, _) = self.iexpr(1), self.iexpr(1)
        return "%s %s %s" % (a, r.choice(["<", "<=", ">", ">=", "==", "/="]), b), 0

    def bounded(self, depth=2):
        e, b = self.iexpr(depth)
        if b >= BIG:
            return "mod(%s, %d)" % (e, BIG)
        return e

    # ---- statements ---------------------------------------------------
    def target(self):
        r = self.r
        if r.random() < 0.35 and self.arrays_w:
            name, n = r.choice(self.arrays_w)
            return "%s(%s)" % (name, self.index(n))
        return r.choice(self.scalars_w)

    def stmts(self, n, depth):
        for _ in range(n):
            self.stmt(depth)

    def stmt(self, depth):
        r = self.r
        x = r.random()
        if depth <= 0:
            x = x * 0.45
        if x < 0.30:
            self.emit("%s = %s" % (self.target(), self.bounded()))
        elif x < 0.36:
            v = r.choice(self.scalars_w)
            self.emit("%s = %d" % (v, r.randint(-5, 20)))
        elif x < 0.40:
            self.emit("ck = mod(ck * 31 + %s, 100003)" % self.bounded())
        elif x < 0.45:
            self.extra_stmt()
        elif x < 0.55:
            c, _ = self.cond()
            self.emit("if (%s) then" % c)
            self.ind += 1
            self.stmts(r.randint(1, 3), depth - 1)
            self.ind -= 1
            if r.random() < 0.3:
                self.emit("else if (%s) then" % self.cond()[0])
                self.ind += 1
                self.stmts(r.randint(1, 2), depth - 1)
                self.ind -= 1
            if r.random() < 0.6:
                self.emit("else")
                self.ind += 1
                self.stmts(r.randint(1, 3), depth - 1)
                self.ind -= 1
            self.emit("end if")
        elif x < 0.62:
            c, _ = self.cond()
            t = self.target()
            self.emit("if (%s) %s = %s" % (c, t, self.bounded(1)))
        elif x < 0.72:
            self.do_loop(depth)
        elif x < 0.76:
            self.while_loop(depth)
        elif x < 0.80:
            self.select(depth)
        elif x < 0.84 and not self.in_loop:
            self.gotos(depth)
        elif x < 0.87 and self.in_loop:
            c, _ = self.cond()
            self.emit("if (%s) %s" % (c, r.choice(["exit", "cycle"])))
        elif x < 0.92 and self.calls:
            self.emit(r.choice(self.calls)(self))
        else:
            self.emit("%s = %s" % (self.target(), self.bounded()))

    def do_loop(self, depth):
        r = self.r
        used = {v for v, _, _ in self.loop_vars}
        free = [v for v in self.loop_names if v not in used]
        if not free:
            return self.emit("%s = %s" % (self.target(), self.bounded()))
        v = free[0]
        n = 10
        k = r.random()
        if k < 0.5:
            lo, hi = r.randint(1, n), r.randint(1, n)
            st = r.choice([1, 1, 1, 2, -1, -2, 3])
            lo, hi = (min(lo, hi), max(lo, hi)) if st > 0 else (max(lo, hi), min(lo, hi))
            if r.random() < 0.1:
                lo, hi = hi, lo   # no trip
            head = "do %s = %d, %d" % (v, lo, hi) + (", %d" % st if st != 1 else "")
            rng = (lo, hi)
        elif k < 0.8:
            e, _ = self.iexpr(1)
            head = "do %s = 1, 1 + mod(abs(%s), %d)" % (v, e, n)
            rng = (1, n)
        else:
            e, _ = self.iexpr(1)
            head = "do %s = %d, mod(%s, 7), -1" % (v, n, e)
            rng = (-6, n)
        self.emit(head)
        self.ind += 1
        self.loop_vars.append((v, rng[0], rng[1]))
        self.in_loop += 1
        self.stmts(r.randint(1, 4), depth - 1)
        self.in_loop -= 1
        self.loop_vars.pop()
        self.ind -= 1
        self.emit("end do")

    def while_loop(self, depth):
        r = self.r
        used = {v for v, _, _ in self.loop_vars}
        free = [w for w in self.while_names if w not in used]
        if not free:
            return
        w = free[0]
        self.emit("%s = 0" % w)
        self.emit("do while (%s < %d)" % (w, r.randint(1, 6)))
        self.ind += 1
        self.emit("%s = %s + 1" % (w, w))
        self.loop_vars.append((w, 1, 6))
        self.in_loop += 1
        self.stmts(r.randint(1, 3), depth - 1)
        self.in_loop -= 1
        self.loop_vars.pop()
        self.ind -= 1
        self.emit("end do")

    def select(self, depth):
        r = self.r
        if r.random() < 0.3 and self.consts:
            sel = r.choice(self.consts)
        else:
            sel = "mod(%s, 8)" % self.iexpr(1)[0]
        self.emit("select case (%s)" % sel)
        vals = r.sample(range(-7, 12), 4)
        cases = ["case (%d)" % vals[0], "case (%d, %d)" % (vals[1], vals[2]),
                 "case (%d:)" % 20, "case (:%d)" % -8]
        for c in cases[:r.randint(1, 4)]:
            self.emit(c)
            self.ind += 1
            self.stmts(r.randint(1, 2), depth - 1)
            self.ind -= 1
        if r.random() < 0.6:
            self.emit("case default")
            self.ind += 1
            self.stmts(1, depth - 1)
            self.ind -= 1
        self.emit("end select")

    def gotos(self, depth):
        r = self.r
        if r.random() < 0.5:
            l = self.new_label()
            self.emit("if (%s) goto %d" % (self.cond()[0], l))
            self.stmts(r.randint(1, 3), depth - 1)
            self.emit("%d continue" % l)
            return
        l1, l2, l3 = self.new_label(), self.new_label(), self.new_label()
        sel = r.choice(self.consts) if self.consts and r.random() < 0.3 else "mod(%s, 4)" % self.iexpr(1)[0]
        self.emit("goto (%d, %d) %s" % (l1, l2, sel))
        self.stmts(1, depth - 1)
        self.emit("goto %d" % l3)
        self.emit("%d continue" % l1)
        self.stmts(1, depth - 1)
        self.emit("goto %d" % l3)
        self.emit("%d continue" % l2)
        self.stmts(1, depth - 1)
        self.emit("%d continue" % l3)


# ---- the program's parts ------------------------------------------------
def main_extra(g):
    """Statements of the main program over its arrays, EQUIVALENCE,
    pointers and array intrinsics."""
    r = g.r
    x = r.random()
    e = g.bounded(1)
    if x < 0.12:
        g.emit("a = cshift(b, %s)" % e)
    elif x < 0.2:
        g.emit("sq = cshift(sq, %s, %d)" % (e, r.randint(1, 2)))
    elif x < 0.28:
        # DIM through a variable, often one that holds a constant.
        g.emit("k = %s" % (r.choice(["1", "2"]) if r.random() < 0.5 else "1 + mod(abs(%s), 2)" % e))
        g.emit("sq = spread(a(%d:%d), k, 4)" % ((lo := r.randint(1, 7)), lo + 3))
    elif x < 0.34:
        g.emit("k = 1 + mod(abs(%s), 2)" % e)
        g.emit("v4 = mod(sum(sq, k), %d)" % BIG)
    elif x < 0.42:
        g.emit("b = mod(b * (%d) + a, %d)" % (r.randint(-3, 3), BIG))
    elif x < 0.48:
        g.emit("a(%d:%d) = b(%d:%d)" % ((lo := r.randint(1, 6)), lo + 4, (l2 := r.randint(1, 6)), l2 + 4))
    elif x < 0.54:
        g.emit("e1(%s) = %s" % (g.index(8), e))
    elif x < 0.6:
        g.emit("e2 = mod(e2 + %s, %d)" % (e, BIG))
    elif x < 0.64:
        g.emit("es = %s" % e)
    elif x < 0.7:
        g.emit(r.choice(["p1 => t1", "p1 => ta(%s)" % g.index(10), "p1 => t2"]))
    elif x < 0.75:
        g.emit("pa => ta(%s)" % r.choice(["1:5", "2:10:2", "6:10", "5:1:-1", "10:2:-2", "3:7"]))
    elif x < 0.82:
        g.emit("p1 = %s" % e)
    elif x < 0.88:
        g.emit("pa(%s) = %s" % (g.index(5), e))
    elif x < 0.92:
        g.emit("pa = mod(pa + %s, %d)" % (e, BIG))
    elif x < 0.96:
        g.emit("r1 = real(%s) * 0.5" % e)
        g.emit("r2 = r1 + real(%s) * 0.25" % g.bounded(1))
    else:
        g.emit("l1 = %s" % g.cond()[0])


def sub_extra(g):
    r = g.r
    e = g.bounded(1)
    x = r.random()
    if x < 0.3:
        g.emit("cv = cshift(cv, %s)" % e)
    elif x < 0.5:
        g.emit("cnt = mod(cnt + %s, %d)" % (e, BIG))
    elif x < 0.7:
        g.emit("v(%s) = %s" % (g.index(6), e))
    else:
        g.emit("x = mod(x + dk * %s, %d)" % (e, BIG))


def func_extra(g):
    g.emit("loc = %s" % g.bounded(1))


def program(seed):
    r = random.Random(seed)
    out = []
    # A pure function of two arguments in (-BIG, BIG).
    fg = Gen(r)
    fg.scalars = ["x", "y", "loc", "loc2"]
    fg.scalars_w = ["loc", "loc2"]
    fg.consts = ["kc"]
    fg.arrays, fg.arrays_w, fg.logicals, fg.funcs, fg.calls = [], [], [], [], []
    fg.loop_names, fg.while_names = ["j"], ["w"]
    fg.extra_stmt = lambda: func_extra(fg)
    fg.emit("loc = x")
    fg.emit("loc2 = y")
    fg.emit("ck = 0")
    fg.stmts(r.randint(2, 6), 2)
    fg.emit("f1 = mod(loc + loc2 + ck, %d)" % BIG)
    out += ["integer function f1(x, y)", "  integer :: x, y, loc, loc2, j, w, ck",
            "  integer, parameter :: kc = %d" % r.randint(0, 9)] + fg.lines + ["end function", ""]

    # A subroutine changing its arguments and the COMMON block.
    sg = Gen(r)
    sg.scalars = ["x", "c1", "c2", "loc", "cnt", "dk", "n"]
    sg.scalars_w = ["x", "c1", "c2", "loc"]
    sg.consts = ["dk", "n"]
    sg.arrays = [("v", 6), ("cv", 6)]
    sg.arrays_w = [("v", 6), ("cv", 6)]
    sg.logicals, sg.calls = [], []
    sg.funcs = ["f1"]
    sg.loop_names, sg.while_names = ["j"], ["w"]
    sg.extra_stmt = lambda: sub_extra(sg)
    sg.emit("loc = mod(x + n, %d)" % BIG)
    sg.emit("ck = 0")
    sg.stmts(r.randint(3, 8), 2)
    sg.emit("cnt = mod(cnt + 1 + ck, %d)" % BIG)
    out += ["subroutine s1(x, v, n)", "  integer :: n, x, v(6), loc, j, w, ck, f1",
            "  integer :: cnt = %d" % r.randint(0, 9), "  integer :: dk",
            "  save :: dk", "  data dk / %d /" % r.randint(1, 5),
            "  common /cb/ c1, c2, cv(6)", "  integer :: c1, c2, cv"] + sg.lines + ["end subroutine", ""]

    g = Gen(r)
    g.scalars = ["i1", "i2", "i3", "i4", "k", "c1", "c2", "t1", "t2", "es", "p1", "d1", "d2"]
    g.scalars_w = ["i1", "i2", "i3", "i4", "c1", "c2", "t1", "d2"]
    g.consts = ["d1", "kc"]
    g.arrays = [("a", 10), ("b", 10), ("cv", 6), ("e1", 8), ("e2", 4), ("ta", 10), ("pa", 5), ("v4", 4)]
    g.arrays_w = [("a", 10), ("b", 10), ("cv", 6), ("e2", 4), ("ta", 10), ("v4", 4)]
    g.logicals = ["l1"]
    g.funcs = ["f1"]
    g.loop_names, g.while_names = ["j1", "j2", "j3"], ["w1", "w2"]
    g.calls = [lambda gg: "call s1(%s, %s, %d)" % (r.choice(["i1", "i2", "i3"]), r.choice(["a", "b", "a(3:8)", "b(5:10)"]), r.randint(0, 9))]
    g.extra_stmt = lambda: main_extra(g)
    init = ["a = (/ (mod(j1 * 37, 101) - 50, j1 = 1, 10) /)", "b = (/ (j1 * j1 - 20, j1 = 1, 10) /)",
            "e1 = (/ (j1 + %d, j1 = 1, 8) /)" % r.randint(0, 9), "ta = (/ (3 * j1, j1 = 1, 10) /)",
            "cv = 1", "v4 = 0", "sq = 0", "ck = 0", "k = 1", "w1 = 0", "w2 = 0",
            "t1 = %d" % r.randint(-9, 9), "t2 = %d" % r.randint(-9, 9), "p1 => t1", "pa => ta(1:5)",
            "r1 = 0.0", "r2 = 1.5", "l1 = .false."]
    for v in ["i1", "i2", "i3", "i4", "c1", "c2"]:
        init.append("%s = %d" % (v, r.randint(-9, 30)))
    for s in init:
        g.emit(s)
    for part in range(3):
        g.stmts(r.randint(4, 9), 3)
        g.emit("print *, 'part %d', ck, i1, i2, i3, i4, c1, c2" % part)
    g.emit("print *, 'ints', i1, i2, i3, i4, k, c1, c2, t1, t2, es, p1, d1, d2")
    g.emit("print *, 'a', a")
    g.emit("print *, 'b', b")
    g.emit("print *, 'e', e1, 'cv', cv, 'v4', v4")
    g.emit("print *, 'ta', ta, 'pa', pa")
    g.emit("print *, 'sq', sum(sq * spread((/ 1, 2, 3, 4 /), 1, 4)), sum(sq)")
    g.emit("print *, 'r', nint(r1 * 4.0), nint(r2 * 4.0), l1, ck")
    head = ["program t", "  integer :: i1, i2, i3, i4, k, j1, j2, j3, w1, w2, ck, f1",
            "  integer :: a(10), b(10), e1(8), e2(4), es, v4(4), sq(4,4)",
            "  equivalence (e1(3), e2(1)), (es, e1(8))",
            "  integer, target :: t1, t2, ta(10)", "  integer, pointer :: p1, pa(:)",
            "  real :: r1, r2", "  logical :: l1", "  integer :: d1, d2",
            "  data d1, d2 / %d, %d /" % (r.randint(0, 9), r.randint(0, 9)),
            "  integer, parameter :: kc = %d" % r.randint(0, 9),
            "  common /cb/ c1, c2, cv(6)", "  integer :: c1, c2, cv"]
    return "\n".join(head + g.lines + ["end program", ""] + out) + "\n"


def run(cmd, cwd, timeout):
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return -1, "(timed out)"


def build_and_run(compiler, flags, d, exe):
    rc, msg = run([compiler] + flags + ["t.f90", "-o", exe], d, 120)
    check = internal_check(msg)
    if check:
        return "(internal check: %s)\n" % check
    if rc != 0 or not os.path.exists(os.path.join(d, exe)):
        return "(compile failed: rc %d)\n%s" % (rc, msg)
    rc, out = run(["./" + exe], d, 30)
    return out + ("(exit %d)\n" % rc if rc else "")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("yf90")
    ap.add_argument("--seed", type=int, default=int(os.environ.get("YF90_OPTDIFF_SEED", "1")))
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--count", type=int, default=0)
    ap.add_argument("--failures", default="optdiff_failures")
    ap.add_argument("--gfortran", default="")
    args = ap.parse_args()
    yf90 = os.path.abspath(args.yf90)
    start = time.time()
    bad = done = 0
    print("optdiff: first seed %d" % args.seed, flush=True)
    with tempfile.TemporaryDirectory() as d:
        seed = args.seed
        while True:
            if args.count and done >= args.count:
                break
            if not args.count and time.time() - start >= args.seconds:
                break
            src = program(seed)
            with open(os.path.join(d, "t.f90"), "w") as f:
                f.write(src)
            outs = [(name, build_and_run(yf90, flags, d, "y_" + name)) for name, flags in LEVELS]
            if args.gfortran:
                # gfortran's build, with its run-time checks on: a program it
                # refuses or stops is a fault of the generator; otherwise
                # its output is what every level must print.
                gout = build_and_run(args.gfortran, ["-std=f95", "-w", "-fcheck=all", "-ftrapv"], d, "g")
                outs.append(("gfortran", gout))
            ref = outs[0][1]
            if (any(o != ref for _, o in outs) or "compile failed" in ref or "(exit" in ref or
                    any("(internal check" in o for _, o in outs)):
                bad += 1
                os.makedirs(args.failures, exist_ok=True)
                path = os.path.abspath(os.path.join(args.failures, "seed%d.f90" % seed))
                with open(path, "w") as f:
                    f.write(src)
                with open(path[:-4] + ".out", "w") as f:
                    for name, o in outs:
                        f.write("=== %s\n%s" % (name, o))
                print("seed %d: outputs differ (%s); saved in %s" %
                      (seed, ", ".join(n for n, o in outs if o != ref) or "failed", path), flush=True)
            done += 1
            seed += 1
    print("optdiff: seeds %d..%d, %d programs, %d differing" % (args.seed, seed - 1, done, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
