#!/usr/bin/env python3
"""Locality: a 1000 x 1000 REAL(8) matrix multiply written I/J/K (the
innermost loop strides down a row of B and across the columns of A) and a
stencil that reads its input transposed, compiled by yf90 at -qasti=opt4
with the Transformer's locality pass on and off (-qtrans=nolocality), and by
gfortran -O2 when it is installed; prints the best processor time of three
runs of each and checks that all print the same."""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

KERNELS = {
    "matmul_ijk": """\
program k_matmul_ijk
  implicit none
  integer, parameter :: n = 1000
  real(8), allocatable :: a(:,:), b(:,:), c(:,:)
  integer :: i, j, k
  allocate(a(n,n), b(n,n), c(n,n))
  do j = 1, n
    do i = 1, n
      a(i, j) = dble(mod(i + j, 7)) / n
      b(i, j) = dble(mod(i - j + n, 5)) / n
      c(i, j) = 0.0d0
    end do
  end do
  do i = 1, n
    do j = 1, n
      do k = 1, n
        c(i, j) = c(i, j) + a(i, k) * b(k, j)
      end do
    end do
  end do
  print '(es20.12)', sum(c)
end program
""",
    "stencil_t": """\
program k_stencil_t
  implicit none
  integer, parameter :: n = 1500
  real(8), allocatable :: u(:,:), v(:,:)
  integer :: i, j, rep
  allocate(u(n,n), v(n,n))
  do j = 1, n
    do i = 1, n
      u(i, j) = dble(mod(3*i + j, 11))
      v(i, j) = 0.0d0
    end do
  end do
  do rep = 1, 5
    do i = 2, n - 1
      do j = 2, n - 1
        v(i, j) = 0.25d0 * (u(j-1, i) + u(j+1, i) + u(j, i-1) + u(j, i+1))
      end do
    end do
  end do
  print '(es20.12)', sum(v)
end program
""",
}


def best_time(exe, cwd):
    best, out = None, None
    for _ in range(3):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        r = subprocess.run([exe], cwd=cwd, capture_output=True, text=True, timeout=600)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        best = t if best is None else min(best, t)
        out = r.stdout
    return best, out


def compare(build, kernels, title, on, off, prefix):
    """Builds each kernel with yf90 under the flags of `on` and of `off`
    (each a label and a flag list) and with gfortran -O2 where it is
    installed, and prints the best time of each with the ratio off/on."""
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    gfortran = shutil.which("gfortran")
    with tempfile.TemporaryDirectory(prefix=prefix) as work:
        for name, text in kernels.items():
            src = os.path.join(work, name + ".f90")
            with open(src, "w") as f:
                f.write(text)
            runs = [(on[0], [yf90] + on[1]), (off[0], [yf90] + off[1])]
            if gfortran:
                runs.append(("gfortran -O2", [gfortran, "-O2"]))
            times, outputs = [], []
            for label, cmd in runs:
                exe = os.path.join(work, "%s_%d" % (name, len(times)))
                c = subprocess.run(cmd + ["-o", exe, src], cwd=work, capture_output=True, text=True)
                if c.returncode != 0 or not os.path.exists(exe):
                    print("%s: %s failed to compile:\n%s" % (name, label, c.stdout + c.stderr))
                    return 1
                t, out = best_time(exe, work)
                times.append((label, t))
                outputs.append(out)
            same = all(o == outputs[0] for o in outputs)
            line = ", ".join("%s %.3f s" % (l, t) for l, t in times)
            ratio = times[1][1] / times[0][1] if times[0][1] > 0 else 0.0
            print("%s %s: %s; off/on %.2f%s" % (title, name, line, ratio, "" if same else "; OUTPUTS DIFFER"))
    return 0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    return compare(build, KERNELS, "locality", ("locality on", ["-qasti=opt4"]),
                   ("locality off", ["-qasti=opt4", "-qtrans=nolocality"]), "yf90-locality-")


if __name__ == "__main__":
    sys.exit(main())
