#!/usr/bin/env python3
"""Random programs of the forms where storage, arguments and edit
descriptors meet, built by yf90 at the default level, -O and -O2 and
compared with gfortran's build of the same program.

Each seed makes one program of three to six parts, drawn from:
  ptrmod    a structure with POINTER and array components as a module
            variable (scalar and array), components ALLOCATEd in the main
            program and two levels down (a%left%v)
  nested    arrays of structures of structures with array components of
            declared bounds: elements, components, LBOUND/UBOUND/SIZE
  entry     a subroutine with an ENTRY, each with adjustable arrays whose
            bounds are its own dummies, and an array-valued function
  optional  OPTIONAL dummies passed on, present and absent, to SCAN,
            INDEX, VERIFY (BACK), SIZE (DIM) and MAX
  autoout   INTENT(OUT) assumed-shape dummies and automatic arrays sized
            by SIZE of them, one and two dimensions
  params    named constants of derived type, their sections and
            components
  where     WHERE with array intrinsics in the mask and the body (SUM with
            DIM, MATMUL, SPREAD, array constructors)
  bits      MVBITS (also overlapping sections), TRANSFER, REPEAT of
            run-time counts
  edits     I, F, E, ES, EN and G editing near their limits (Iw.0 of zero,
            SP/SS, d of zero and of many digits, a narrow w)
Every part prints what it computes.  The programs are valid Fortran 90
and their output is fixed by the standard (the edit descriptors avoid the
forms the standard leaves to the processor, such as the optional zero
before a decimal point).  Numbers are compared within 1e-6 relative,
other words exactly.  A program on which gfortran and yf90 disagree (or
whose compile reports an internal check, or that crashes) is kept with
every output.  Without gfortran the levels are compared with one another.

usage: forms_fuzz.py YF90 [--seed N] [--count N | --seconds S] [--jobs J]
                          [--failures DIR] [--gfortran GF|none] [--print]
"""
import argparse
import os
import random
import shutil
import sys
import tempfile

from genrun import build_and_run, failed, judge, run_seeds

SETTINGS = [("default", []), ("O", ["-O"]), ("O2", ["-O2"])]


def ilist(vals):
    return "(/ %s /)" % ", ".join("%d" % v for v in vals)


class Prog:
    def __init__(self, r):
        self.r = r
        self.modules = []      # text of modules
        self.procs = []        # external procedures
        self.decls = []        # main program declarations
        self.uses = []
        self.stmts = []        # main program statements
        self.contains = []     # internal procedures of the main program


def ptrmod(p, n):
    r = p.r
    lo, hi = r.randint(-2, 1), r.randint(2, 5)
    k = r.randint(1, 6)
    p.modules.append("""module mp%(n)d
  type leaf%(n)d
    integer, pointer :: v(:)
    integer :: w(%(lo)d:%(hi)d)
  end type
  type node%(n)d
    type(leaf%(n)d), pointer :: left
    integer, pointer :: s
  end type
  type(leaf%(n)d) :: g%(n)d
  type(node%(n)d) :: h%(n)d
  type(leaf%(n)d) :: ga%(n)d(3)
end module""" % locals())
    p.uses.append("mp%d" % n)
    p.stmts += ["allocate(g%d%%v(%d))" % (n, k),
                "g%d%%v = (/ (q * %d, q = 1, %d) /)" % (n, r.randint(1, 9), k),
                "g%d%%w = %d" % (n, r.randint(-5, 5)),
                "allocate(h%d%%left)" % n,
                "allocate(h%d%%left%%v(%d))" % (n, k + 1),
                "h%d%%left%%v = %d" % (n, r.randint(1, 9)),
                "allocate(h%d%%s)" % n,
                "h%d%%s = size(h%d%%left%%v) + sum(g%d%%v)" % (n, n, n),
                "do q = 1, 3",
                "  allocate(ga%d(q)%%v(q))" % n,
                "  ga%d(q)%%v = q" % n,
                "end do",
                "print *, 'ptrmod%d', sum(g%d%%v), sum(g%d%%w), sum(h%d%%left%%v), h%d%%s, "
                "sum(ga%d(3)%%v), size(ga%d(2)%%v), associated(h%d%%left)" % ((n,) * 8),
                "print *, 'ptrmod%d b', lbound(g%d%%w), ubound(g%d%%w), lbound(ga%d(2)%%w), ubound(ga%d(3)%%w)" % ((n,) * 5)]


def nested(p, n):
    r = p.r
    lo1, lo2 = r.randint(-3, 2), r.randint(-2, 3)
    hi1, hi2 = lo1 + r.randint(1, 4), lo2 + r.randint(0, 3)
    m = r.randint(2, 4)
    p.decls += ["type in%d" % n, "  integer :: d(%d:%d)" % (lo1, hi1), "end type",
                "type out%d" % n, "  type(in%d) :: x(%d:%d)" % (n, lo2, hi2), "  integer :: c", "end type",
                "type(out%d) :: o%d(%d)" % (n, n, m)]
    e1 = r.randint(lo1, hi1)
    e2 = r.randint(lo2, hi2)
    p.stmts += ["do q = 1, %d" % m,
                "  o%d(q)%%c = q" % n,
                "  do q2 = %d, %d" % (lo2, hi2),
                "    o%d(q)%%x(q2)%%d = (/ (q * 100 + q2 * 10 + q3, q3 = %d, %d) /)" % (n, lo1, hi1),
                "  end do",
                "end do",
                "print *, 'nested%d', lbound(o%d(1)%%x(%d)%%d), ubound(o%d(%d)%%x(%d)%%d), size(o%d(1)%%x)" %
                (n, n, e2, n, m, e2, n),
                "print *, 'nested%d v', o%d(%d)%%x(%d)%%d(%d), sum(o%d(:)%%c), sum(o%d(%d)%%x(%d)%%d)" %
                (n, n, m, e2, e1, n, n, m, e2),
                "print *, 'nested%d l', lbound(o%d(%d)%%x), ubound(o%d(2)%%x)" % (n, n, m, n)]


def entry(p, n):
    r = p.r
    a, b = r.randint(1, 4), r.randint(1, 4)
    # The other entry's array has bounds from a dummy this entry lacks.
    yshape = r.choice(["nb, 2", "nb, nb", "2, nb", "nb"])
    ydecl = ", ".join("%d" % b if x.strip() == "nb" else x.strip() for x in yshape.split(","))
    p.procs.append("""subroutine se%(n)d(na, x)
  integer :: na, nb, x(na, na), y(%(yshape)s), q
  x = 0
  x(na, 1) = na * 10
  return
entry ee%(n)d(nb, y)
  y = nb + 100
end subroutine""" % locals())
    if r.random() < 0.5:
        p.procs.append("""function fa%(n)d(k)
  integer :: k, fa%(n)d(4), eb%(n)d(4)
  fa%(n)d = (/ k, k + 1, k + 2, k + 3 /)
  return
entry eb%(n)d(k)
  eb%(n)d = -k
end function""" % locals())
        fb = "-k"
    else:
        # The ENTRY before any statement, the result defined through its name.
        p.procs.append("""function fa%(n)d(k)
  integer :: k, fa%(n)d(4), eb%(n)d(4)
entry eb%(n)d(k)
  eb%(n)d = (/ k, k + 1, k + 2, k + 3 /)
end function""" % locals())
    # Bounds from COMMON for one entry, from the other entry's dummy for
    # the other, and the entry that lacks the dummy called.
    p.procs.append("""subroutine sc%(n)d(iy)
  common /ce%(n)d/ nc
  integer :: iy(nc, nc)
  integer :: iz(nn, nn)
entry sd%(n)d(iz, nn)
  iy(nc, nc) = 7
end subroutine""" % locals())
    p.decls += ["common /ce%d/ nc%d" % (n, n), "integer :: ic%d(%d, %d)" % (n, a, a)]
    p.stmts += ["nc%d = %d" % (n, a), "ic%d = 0" % n, "call sc%d(ic%d)" % (n, n),
                "print *, 'entry%d c', ic%d" % (n, n)]
    p.decls += ["integer :: xe%d(%d, %d), ye%d(%s)" % (n, a, a, n, ydecl),
                "interface", "  function fa%d(k)" % n, "    integer :: k, fa%d(4)" % n, "  end function",
                "  function eb%d(k)" % n, "    integer :: k, eb%d(4)" % n, "  end function", "end interface"]
    k = r.randint(-5, 5)
    p.stmts += ["call se%d(%d, xe%d)" % (n, a, n), "call ee%d(%d, ye%d)" % (n, b, n),
                "print *, 'entry%d', sum(xe%d), xe%d(%d, 1), sum(ye%d)" % (n, n, n, a, n),
                "print *, 'entry%d f', fa%d(%d), eb%d(%d)" % (n, n, k, n, k + 1)]


def optional(p, n):
    r = p.r
    word = "".join(r.choice("abcq") for _ in range(r.randint(4, 9)))
    ch = r.choice("abcq")
    p.contains.append("""  integer function os%(n)d(s, c, back)
    character(len=*) :: s, c
    logical, optional :: back
    os%(n)d = scan(s, c, back) * 1000 + index(s, c, back) * 10 + verify(s, c, back)
  end function
  integer function oz%(n)d(a, d)
    integer :: a(:, :)
    integer, optional :: d
    oz%(n)d = size(a, d)
  end function
  integer function om%(n)d(a, b, c, d)
    integer :: a, b
    integer, optional :: c, d
    om%(n)d = max(a, b, c, d) * 10 + min(a, b, c, d)
  end function""" % locals())
    d1, d2 = r.randint(1, 5), r.randint(1, 5)
    p.decls += ["integer :: oa%d(%d, %d)" % (n, d1, d2)]
    v = [r.randint(-9, 9) for _ in range(4)]
    p.stmts += ["print *, 'optional%d', os%d('%s', '%s'), os%d('%s', '%s', .true.), os%d('%s', '%s', .false.)" %
                (n, n, word, ch, n, word, ch, n, word, ch),
                "print *, 'optional%d z', oz%d(oa%d), oz%d(oa%d, 2), oz%d(oa%d, 1)" % (n, n, n, n, n, n, n),
                "print *, 'optional%d m', om%d(%d, %d), om%d(%d, %d, %d), om%d(%d, %d, d=%d), om%d(%d, %d, %d, %d)" %
                (n, n, v[0], v[1], n, v[0], v[1], v[2], n, v[0], v[1], v[3], n, v[0], v[1], v[2], v[3])]


def autoout(p, n):
    r = p.r
    a, b = r.randint(1, 6), r.randint(1, 5)
    c = r.randint(1, 9)
    p.contains.append("""  subroutine ao%(n)d(x, y)
    real, intent(out) :: x(:)
    integer, intent(out) :: y(:, :)
    real :: w(size(x))
    integer :: z(size(y, 1), size(y, 2)), q
    x = 0.5
    w = (/ (real(q) * %(c)d.0, q = 1, size(x)) /)
    x = x + w
    z = %(c)d
    y = z + 1
    y(1, 1) = size(z)
  end subroutine""" % locals())
    p.decls += ["real :: xo%d(%d)" % (n, a), "integer :: yo%d(%d, %d)" % (n, a, b)]
    p.stmts += ["xo%d = -1.0" % n, "call ao%d(xo%d, yo%d)" % (n, n, n),
                "print *, 'autoout%d', xo%d, sum(yo%d), yo%d(1, 1)" % (n, n, n, n)]


def params(p, n):
    r = p.r
    vals = [(r.randint(-9, 9), r.randint(0, 8) * 0.5) for _ in range(4)]
    ctor = ", ".join("pt%d(%d, %.1f)" % (n, i, x) for i, x in vals)
    lo = r.randint(1, 3)
    hi = r.randint(lo, 4)
    p.decls += ["type pt%d" % n, "  integer :: i", "  real :: x", "end type",
                "type(pt%d), parameter :: pp%d(4) = (/ %s /)" % (n, n, ctor),
                "type(pt%d), parameter :: pq%d(%d) = pp%d(%d:%d)" % (n, n, hi - lo + 1, n, lo, hi),
                "type(pt%d), parameter :: pr%d(%d) = (/ pp%d(%d:%d) /)" % (n, n, hi - lo + 1, n, lo, hi),
                "type(pt%d), parameter :: ps%d = pp%d(%d)" % (n, n, n, hi),
                "type(pt%d) :: pv%d(%d)" % (n, n, hi - lo + 1)]
    p.stmts += ["pv%d = pq%d" % (n, n),
                "print *, 'params%d', pq%d%%i, pq%d%%x, pr%d(1)%%i, ps%d%%x, sum(pv%d%%i)" % ((n,) * 6)]


def where(p, n):
    r = p.r
    k = r.randint(3, 6)
    p.decls += ["integer :: wa%d(%d), wb%d(%d, 2), wm%d(%d), we%d(2, 2)" % (n, k, n, k, n, k, n)]
    t1, t2 = r.randint(-2, 5), r.randint(0, 12)
    p.stmts += ["wa%d = (/ (mod(q * %d, 7) - 2, q = 1, %d) /)" % (n, r.randint(1, 6), k),
                "wb%d = reshape((/ (q, q = 1, %d) /), (/ %d, 2 /))" % (n, 2 * k, k),
                "we%d = reshape((/ 1, %d, 0, 1 /), (/ 2, 2 /))" % (n, r.randint(0, 2)),
                "wm%d = 0" % n,
                "where (wa%d > %d .and. mod((/ (q, q = 1, %d) /), 2) == 0) wm%d = wa%d" % (n, t1, k, n, n),
                "where (sum(wb%d, dim=2) > %d) wm%d = wm%d + sum(wb%d, dim=2)" % (n, t2, n, n, n),
                "where ((/ (q, q = 1, %d) /) + 3 > %d) wm%d = wm%d * 2" % (k, r.randint(3, 8), n, n),
                "where (spread(wm%d, 2, 2) /= 0)" % n,
                "  wb%d = matmul(wb%d, we%d)" % (n, n, n),
                "elsewhere",
                "  wb%d = spread(wa%d, 2, 2)" % (n, n),
                "end where",
                "print *, 'where%d', wm%d, sum(wb%d), wb%d(%d, :)" % (n, n, n, n, r.randint(1, k))]


def bits(p, n):
    r = p.r
    vals = [r.randint(0, 255) for _ in range(4)]
    pos, ln, to = r.randint(0, 4), r.randint(1, 4), r.randint(0, 4)
    cnt = r.randint(0, 4)
    p.contains.append("""  logical function rp%(n)d(s, k, t)
    character(len=*) :: s, t
    integer :: k
    rp%(n)d = repeat(s, k) == t
  end function
  subroutine tr%(n)d(a, k)
    character(len=1) :: a(:)
    integer :: k
    character(len=k) :: s
    s = transfer(a, s)
    print *, 'bits%(n)d t [', s, ']'
  end subroutine""" % locals())
    iv = r.sample([1, 2, 3, 4], 4)
    p.decls += ["integer :: ba%d(4), bb%d(4)" % (n, n), "character(len=1) :: bc%d(3)" % n]
    p.stmts += ["ba%d = %s" % (n, ilist(vals)), "bb%d = %s" % (n, ilist(vals[::-1])),
                "call mvbits(ba%d, %d, %d, bb%d, %d)" % (n, pos, ln, n, to),
                "call mvbits(ba%d(%s), 0, 1, ba%d, %d)" % (n, ilist(iv), n, r.randint(0, 3)),
                "bc%d = (/ 'x', '%s', 'z' /)" % (n, r.choice("abc")),
                "print *, 'bits%d', bb%d, ba%d, transfer(transfer(%d, 1.0), 1)" %
                (n, n, n, vals[0]),
                "print *, 'bits%d r', rp%d('ab', %d, '%s'), rp%d('ab', %d, '')" % (n, n, cnt, "ab" * cnt, n, cnt),
                "call tr%d(bc%d, 3)" % (n, n)]


def edits(p, n):
    r = p.r
    out = []
    j = r.choice([0, 0, 7, -3, 12345])
    w = r.randint(3, 8)
    out.append(("(%s, '(', I%d.0, ')')" % (r.choice(["SP", "SS", "S"]), w), "%d" % j))
    # Values exact in binary with few decimals, and enough digits after the
    # point that no rounding tie arises (how a tie rounds is the processor's).
    x = r.choice([1.5, -0.25, 123.125, 0.0625, 2.0])
    d = r.randint(4, 6)
    out.append(("('[', F%d.%d, ']')" % (d + 6, d), "%s" % repr(x)))
    dd = r.choice([6, 10, 40, 118, 122])
    out.append(("('[', E%d.%d, ']')" % (dd + 8, dd), "%s" % repr(x)))
    d = r.randint(5, 7)
    out.append(("('[', ES%d.%d, ']')" % (d + 9, d), repr(x)))
    d = r.randint(3, 5)
    out.append(("('[', EN%d.%d, ']')" % (d + 11, d), repr(x)))
    out.append(("(SP, '[', F%d.%d, ']')" % (r.randint(12, 14), r.randint(4, 5)), repr(x)))
    out.append(("('[', I%d, ']')" % r.randint(1, 3), "%d" % r.choice([5, 123, -12, 1234])))
    p.decls += ["character(len=300) :: ed%d" % n]
    for k, (fmt, val) in enumerate(out):
        v = val if "." not in val else val + "e0"
        p.stmts += ["write (ed%d, '%s') %s" % (n, fmt.replace("'", "''"), v),
                    "print *, 'edits%d.%d ', len_trim(ed%d), '<', trim(ed%d), '>'" % (n, k, n, n)]


PARTS = [ptrmod, nested, entry, optional, autoout, params, where, bits, edits]


ONLY = []     # --only: the parts to draw from


def program(seed):
    r = random.Random(seed)
    p = Prog(r)
    parts = [q for q in PARTS if q.__name__ in ONLY] if ONLY else PARTS
    for n, part in enumerate(r.sample(parts, min(len(parts), r.randint(3, 6)))):
        part(p, n)
    lines = []
    for m in p.modules:
        lines += m.splitlines() + [""]
    lines.append("program fz")
    lines += ["  use %s" % u for u in p.uses]
    lines += ["  integer :: q, q2, q3"]
    lines += ["  " + d for d in p.decls]
    lines += ["  " + s for s in p.stmts]
    if p.contains:
        lines.append("contains")
        for c in p.contains:
            lines += c.splitlines()
    lines.append("end program")
    lines.append("")
    for pr in p.procs:
        lines += pr.splitlines() + [""]
    out = []
    for line in lines:
        while len(line) > 110:
            cut = line.rfind(", ", 40, 110)
            if cut < 0:
                break
            out.append(line[:cut + 1] + " &")
            line = "      & " + line[cut + 2:]
        out.append(line)
    return "\n".join(out) + "\n"


def check_one(seed, yf90, gfortran):
    src = program(seed)
    d = tempfile.mkdtemp(prefix="formsfuzz.")
    try:
        with open(os.path.join(d, "t.f90"), "w") as f:
            f.write(src)
        outs = []
        for name, flags in SETTINGS:
            out, secs = build_and_run(yf90, flags, d, "y_" + name)
            outs.append((name, out, secs))
        ref_name, ref = outs[0][0], outs[0][1]
        if gfortran:
            gout, _ = build_and_run(gfortran, ["-w", "-O0"], d, "g")
            outs.append(("gfortran", gout, 0))
            if failed(gout):
                return seed, ["generator(gfortran)"], src, outs, []
            ref_name, ref = "gfortran", gout
        return seed, judge(outs, ref_name, ref, 1e-6), src, outs, []
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("yf90")
    ap.add_argument("--seed", type=int, default=int(os.environ.get("YF90_FORMS_SEED", "1")))
    ap.add_argument("--count", type=int, default=0)
    ap.add_argument("--seconds", type=float, default=0)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--failures", default="forms_failures")
    ap.add_argument("--gfortran", default="")
    ap.add_argument("--only", default="", help="draw the parts from these (a,b,...)")
    ap.add_argument("--print", action="store_true", help="print the program of --seed and stop")
    args = ap.parse_args()
    if args.only:
        ONLY.extend(args.only.split(","))
    if args.print:
        sys.stdout.write(program(args.seed))
        return 0
    yf90 = os.path.abspath(args.yf90)
    gfortran = "" if args.gfortran == "none" else (args.gfortran or shutil.which("gfortran") or "")
    if not args.count and not args.seconds:
        args.count = 100
    print("forms: first seed %d, reference %s" % (args.seed, "gfortran" if gfortran else "default level"), flush=True)
    return run_seeds("forms", args, lambda seed: check_one(seed, yf90, gfortran))


if __name__ == "__main__":
    sys.exit(main())
