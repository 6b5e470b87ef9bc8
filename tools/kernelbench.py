#!/usr/bin/env python3
"""Run time of the level-0 code: seven kernels (a matrix multiply loop,
daxpy, a stencil, recursion, strings, DOT_PRODUCT and COMPLEX arithmetic
in loops) compiled by yf90 at the default level through tq32.exe's own
code generator and through the LLVM path (the debug keyword tqllvm).  The
two programs of a kernel run in turn, in pairs (15 by default; the second
argument says how many), and the figure is the median over the pairs of
the ratio of their processor times, beside the median time of each: on a
loaded machine a pair sees about the same load, and the median drops the
pairs that a burst of load hit.  Checks that both print the same, and says
whether the target (1.5 times) is met.  Where gfortran is installed, the
level-0 code runs the same way beside gfortran -O0's build of each kernel
(a third as many pairs), with its own target (at most gfortran -O0's
time).

  kernelbench.py [BUILD [PAIRS]]"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

KERNELS = {
    "matmul": """\
program k_matmul
  implicit none
  integer, parameter :: n = 200
  real(8) :: a(n, n), b(n, n), c(n, n), s
  integer :: i, j, k, rep
  do j = 1, n
    do i = 1, n
      a(i, j) = dble(i + j) / n
      b(i, j) = dble(i - j) / n
    end do
  end do
  do rep = 1, 10
    c = 0.0d0
    do j = 1, n
      do k = 1, n
        do i = 1, n
          c(i, j) = c(i, j) + a(i, k) * b(k, j)
        end do
      end do
    end do
  end do
  s = 0.0d0
  do j = 1, n
    do i = 1, n
      s = s + c(i, j)
    end do
  end do
  print '(f20.6)', s
end program k_matmul
""",
    "daxpy": """\
program k_daxpy
  implicit none
  integer, parameter :: n = 100000
  real(8) :: x(n), y(n), a
  integer :: i, rep
  do i = 1, n
    x(i) = dble(i) * 0.5d0
    y(i) = 1.0d0
  end do
  a = 1.0d-6
  do rep = 1, 2000
    call daxpy(n, a, x, y)
  end do
  print '(f20.6)', y(n) + y(1)
contains
  subroutine daxpy(m, alpha, u, v)
    integer, intent(in) :: m
    real(8), intent(in) :: alpha, u(m)
    real(8), intent(inout) :: v(m)
    integer :: k
    do k = 1, m
      v(k) = v(k) + alpha * u(k)
    end do
  end subroutine daxpy
end program k_daxpy
""",
    "stencil": """\
program k_stencil
  implicit none
  integer, parameter :: n = 300
  real :: u(n, n), w(n, n)
  integer :: i, j, it
  u = 0.0
  u(1, :) = 1.0
  w = u
  do it = 1, 400
    do j = 2, n - 1
      do i = 2, n - 1
        w(i, j) = 0.25 * (u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1))
      end do
    end do
    do j = 2, n - 1
      do i = 2, n - 1
        u(i, j) = w(i, j)
      end do
    end do
  end do
  print '(f16.6)', sum(u)
end program k_stencil
""",
    "recursion": """\
program k_recursion
  implicit none
  print *, fib(32)
contains
  recursive integer function fib(n) result(r)
    integer, intent(in) :: n
    if (n < 2) then
      r = n
    else
      r = fib(n - 1) + fib(n - 2)
    end if
  end function fib
end program k_recursion
""",
    "strings": """\
program k_strings
  implicit none
  character(len=64) :: s, t
  integer :: i, k, count
  count = 0
  do i = 1, 200000
    write (s, '(a,i8)') 'item', i
    t = trim(s) // '-x'
    do k = 1, len_trim(t)
      if (t(k:k) == '1') count = count + 1
    end do
    if (t(1:4) == 'item') count = count + 1
  end do
  print *, count
end program k_strings
""",
    "dotprod": """\
real(8) function sums(u, v, m, reps)
  implicit none
  integer, intent(in) :: m, reps
  real(8), intent(in) :: u(m), v(m)
  real(8) :: s
  integer :: rep
  s = 0.0d0
  do rep = 1, reps
    s = s + dot_product(u, v)
  end do
  sums = s
end function sums

program k_dotprod
  implicit none
  integer, parameter :: n = 1000
  real(8) :: x(n), y(n), sums
  integer :: i
  do i = 1, n
    x(i) = 1.0d0 / i
    y(i) = i * 0.5d0
  end do
  print '(f24.6)', sums(x, y, n, 60000)
end program k_dotprod
""",
    "complex": """\
program k_complex
  implicit none
  integer, parameter :: n = 1000
  complex(8) :: u(n), s
  integer :: i
  do i = 1, n
    u(i) = dcmplx(1.0d0 / i, -0.5d0 / i)
  end do
  call mac(u, n, 20000, s)
  print '(2f24.6)', s
contains
  subroutine mac(v, m, reps, total)
    integer, intent(in) :: m, reps
    complex(8), intent(in) :: v(m)
    complex(8), intent(out) :: total
    complex(8) :: w, acc
    integer :: i, rep
    w = (0.99d0, 0.01d0)
    acc = (0.0d0, 0.0d0)
    do rep = 1, reps
      do i = 1, m
        acc = acc + v(i) * w
      end do
    end do
    total = acc
  end subroutine mac
end program k_complex
""",
}


def cpu_of(cmd, cwd):
    """Runs cmd; its own processor time (user and system) and output."""
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = p.stdout.read()
    p.stdout.close()
    _, status, ru = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    return ru.ru_utime + ru.ru_stime, out, p.returncode


def quantile(xs, q):
    xs = sorted(xs)
    at = q * (len(xs) - 1)
    lo = int(at)
    hi = min(lo + 1, len(xs) - 1)
    return xs[lo] + (xs[hi] - xs[lo]) * (at - lo)


def median(xs):
    return quantile(xs, 0.5)


TARGET = 1.5


def run_pairs(exes, work, pairs):
    """Runs the two programs in turn, pair after pair, so that a load that
    comes and goes weighs on both alike (after one run that warms the caches
    and the page cache).  Returns the processor times of each, the ratio of
    the first's time to the second's for each pair, and each one's output."""
    cpu_of([exes[1]], work)
    times = ([], [])
    ratios = []
    outs = [None, None]
    for k in range(pairs):
        order = (0, 1) if k % 2 == 0 else (1, 0)
        pair = [0.0, 0.0]
        for w in order:
            t, out, _ = cpu_of([exes[w]], work)
            pair[w] = t
            times[w].append(t)
            if outs[w] is None:
                outs[w] = out
        if pair[1] > 0:
            ratios.append(pair[0] / pair[1])
    return times, ratios, outs


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-kbench-")
    gfortran = shutil.which("gfortran")
    try:
        worst = 0.0
        worst_g = 0.0
        for name, src in KERNELS.items():
            open(os.path.join(work, name + ".f90"), "w").write(src)
            exes = []
            for tag, flags in (("t", []), ("l", ["-qfedebug=tqllvm"])):
                exe = name + "_" + tag
                c = subprocess.run([yf90] + flags + [name + ".f90", "-o", exe], cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if c.returncode != 0:
                    print("kernel %s: yf90 %s fails" % (name, " ".join(flags)))
                    return 1
                exes.append("./" + exe)
            times, ratios, outs = run_pairs(exes, work, pairs)
            ratio = median(ratios) if ratios else 0.0
            best = min(times[0]) / min(times[1]) if min(times[1]) > 0 else 0.0
            worst = max(worst, ratio)
            print("kernel %-9s: level 0 %.3f s, LLVM level 0 %.3f s (medians of %d): %.2f times "
                  "(half of the pairs %.2f .. %.2f; best runs %.2f)%s" % (
                      name, median(times[0]), median(times[1]), pairs, ratio, quantile(ratios, 0.25),
                      quantile(ratios, 0.75), best,
                      "" if outs[0] == outs[1] else " (outputs differ)"))
            if gfortran:
                g = name + "_g"
                c = subprocess.run([gfortran, "-O0", "-w", name + ".f90", "-o", g], cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if c.returncode == 0:
                    gp = max(3, pairs // 3)
                    times, ratios, _ = run_pairs([exes[0], "./" + g], work, gp)
                    ratio = median(ratios) if ratios else 0.0
                    worst_g = max(worst_g, ratio)
                    print("kernel %-9s: level 0 %.3f s, gfortran -O0 %.3f s (medians of %d): %.2f times" % (
                        name, median(times[0]), median(times[1]), gp, ratio))
        print("kernels: the level-0 code takes at most %.2f times the LLVM level-0 code's time (target %.1f: %s)" % (
            worst, TARGET, "met" if worst <= TARGET else "NOT met"))
        if gfortran:
            print("kernels: the level-0 code takes at most %.2f times gfortran -O0's time (target 1.0: %s)" % (
                worst_g, "met" if worst_g <= 1.0 else "NOT met"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
