#!/usr/bin/env python3
"""Random programs over allocatable, explicit-shape and assumed-shape
arrays, built at -qasti=opt0, -O and -qasti=opt4; the outputs must agree.

Even seeds make array statements: whole-array and section assignments
and WHERE constructs over conforming arrays of different lower bounds
(which the optimizer may run as one loop), reallocations between them, a
procedure with assumed-shape dummies.  Odd seeds make DO loops over
allocatable arrays: element references at small offsets (which may live
in scalars), IFs, nests, reallocation inside an outer loop.  Values stay
whole numbers under MOD, so every build must print the same.

  alloc_fuzz.py YF90 FIRST COUNT

A seed whose builds disagree (or that one build cannot build) is kept in
its temporary directory, named on the output; the exit code is 1 then."""
import os
import random
import subprocess
import sys
import tempfile

from internal_check import internal_check


def statements_program(seed):
    r = random.Random(seed)
    n = r.choice([0, 1, 2, 3, 5, 8, 13])
    names = ['a', 'b', 'c', 'd']
    lb = {v: r.randint(-3, 3) for v in names}
    L = []
    L.append('module m\n  implicit none\ncontains')
    L.append('  subroutine sub(x, y, z)\n    real(8) :: x(:), y(:), z(:)')
    L += ['    ' + s for s in body(r, ['x', 'y', 'z'], 4, None)]
    L.append('  end subroutine\nend module')
    L.append('program t\n  use m\n  implicit none\n  integer :: i, n\n  real(8), allocatable :: a(:), b(:), c(:), d(:)\n  real(8) :: e(%d)' % max(n, 0))
    L.append('  n = %d' % n)
    for v in names:
        L.append('  allocate(%s(%d:%d))' % (v, lb[v], lb[v] + n - 1))
    for k, v in enumerate(names):
        L.append('  %s = (/ (mod(i * %d + %d, 17), i = 1, n) /)' % (v, k + 2, k))
    L.append('  e = 1')
    for s in body(r, names + ['e'], 12, lb):
        L.append('  ' + s)
    for v in names + ['e']:
        L.append("  print '(20f8.1)', %s" % v)
    L.append('end program')
    return '\n'.join(L) + '\n'

def body(r, vs, count, lb):
    out = []
    for _ in range(count):
        k = r.random()
        x, y, z = r.choice(vs), r.choice(vs), r.choice(vs)
        if k < 0.45:
            out.append('%s = %s' % (x, expr(r, vs)))
        elif k < 0.7:
            op = r.choice(['>', '<', '>=', '/='])
            out.append('where (%s %s %d)' % (y, op, r.randint(0, 16)))
            for _ in range(r.randint(1, 2)):
                out.append('  %s = %s' % (r.choice(vs), expr(r, vs)))
            if r.random() < 0.6:
                out.append('elsewhere')
                for _ in range(r.randint(1, 2)):
                    out.append('  %s = %s' % (r.choice(vs), expr(r, vs)))
            out.append('end where')
        elif k < 0.8:
            # shifted sections (need n >= 2)
            out.append('if (size(%s) >= 2) %s(lbound(%s, 1) + 1:) = %s(:ubound(%s, 1) - 1) + 1' % (x, x, x, y, y))
        elif k < 0.88 and lb is not None:
            v = r.choice([w for w in vs if w != 'e'])
            nl = r.randint(-2, 2)
            out.append('deallocate(%s)' % v)
            out.append('allocate(%s(%d:%d + n - 1))' % (v, nl, nl))
            out.append('%s = %s' % (v, r.choice(['1', '2', 'e'])))
        elif k < 0.95 and lb is not None:
            ws = r.sample([w for w in vs], 3)
            out.append('call sub(%s)' % ', '.join(ws) if len(set(ws)) == 3 else 'e = e + 1')
        else:
            out.append('%s = mod(%s * 3, 101.0d0)' % (x, y))
    return out

def expr(r, vs):
    t = r.choice(vs)
    for _ in range(r.randint(0, 3)):
        t = '%s %s %s' % (t, r.choice(['+', '-', '*']), r.choice(vs + ['2', '0.5d0', '3']))
    return 'mod(%s, 97.0d0)' % t


def loops_program(seed):
    r = random.Random(seed)
    n = r.choice([3, 4, 6, 9])
    L = ['program t', '  implicit none', '  integer :: i, j, k, it, n',
         '  real(8), allocatable :: a(:), b(:), c(:, :)', '  real(8) :: s', '  n = %d' % n,
         '  allocate(a(0:n + 1), b(-1:n + 2), c(n, n))',
         '  a = (/ (mod(i * 3, 11), i = 0, n + 1) /)', '  b = 2', '  c = 1', '  s = 0']
    for _ in range(r.randint(3, 7)):
        k = r.random()
        if k < 0.35:
            L.append('  do i = 1, n')
            for _ in range(r.randint(1, 3)):
                x, y = r.choice('ab'), r.choice('ab')
                o1, o2 = r.choice([-1, 0, 0, 1]), r.choice([-1, 0, 1])
                stmt = '%s(i%+d) = mod(%s(i%+d) + %s(i) * 2 + s, 89.0d0)' % (x, o1, y, o2, r.choice('ab'))
                if r.random() < 0.4:
                    stmt = 'if (%s(i) > %d) %s' % (r.choice('ab'), r.randint(0, 9), stmt)
                L.append('    ' + stmt.replace('+0)', ')').replace('(i+0', '(i'))
            if r.random() < 0.3:
                L.append('    s = s + a(i)')
            L.append('  end do')
        elif k < 0.55:
            L.append('  do j = 1, n')
            L.append('    do i = 1, n')
            L.append('      c(i, j) = mod(c(i, j) + a(i) * b(j) + c(i, max(j - 1, 1)), 91.0d0)')
            L.append('    end do')
            L.append('  end do')
        elif k < 0.75:
            L.append('  do it = 1, 3')
            L.append('    do i = 1, n')
            L.append('      a(i) = mod(a(i) + b(i) + it, 83.0d0)')
            L.append('    end do')
            L.append('    deallocate(a)')
            L.append('    allocate(a(0:n + 1))')
            L.append('    a = it + s')
            L.append('  end do')
        else:
            L.append('  do i = 2, n')
            L.append('    b(i) = b(i - 1) + a(i)')
            L.append('    a(i) = b(i) - a(i - 1)')
            L.append('  end do')
    L += ["  print '(12f8.1)', a", "  print '(12f8.1)', b", "  print '(12f8.1)', c", '  print *, s', 'end program']
    return '\n'.join(L) + '\n'


def prog(seed):
    return statements_program(seed) if seed % 2 == 0 else loops_program(seed)


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=60)


def main():
    yf90, first, count = os.path.abspath(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    bad = 0
    for seed in range(first, first + count):
        d = tempfile.mkdtemp(prefix="yf90-alloc-")
        with open(os.path.join(d, "t.f90"), "w") as f:
            f.write(prog(seed))
        outs = []
        for flags in (["-qasti=opt0"], ["-O"], ["-qasti=opt4"]):
            b = run([yf90] + flags + ["t.f90", "-o", "t"], d)
            check = internal_check(b.stdout + b.stderr)
            if check:
                outs.append("no build " + " ".join(flags) + ": internal check " + check)
                break
            if b.returncode:
                outs.append("no build " + " ".join(flags))
                break
            x = run(["./t"], d)
            outs.append(x.stdout + "rc%d" % x.returncode)
        if len(set(outs)) != 1 or outs[-1].startswith("no build"):
            bad += 1
            print("seed %d: the builds disagree; kept in %s" % (seed, d))
        else:
            subprocess.run(["rm", "-rf", d])
    print("alloc_fuzz: seeds %d..%d, %d disagree" % (first, first + count - 1, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
