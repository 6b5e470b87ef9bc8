#!/usr/bin/env python3
"""A signal at any moment of a compile-and-link leaves nothing of the run.

yf90 compiles and links a source of a few hundred units (the default level
and -qipa, whose link-time step runs the back end, ld and ar again), and is
sent SIGINT, SIGTERM, SIGQUIT, SIGPIPE or SIGHUP after a delay spread over the
whole run.  Where the signal falls depends on the machine; what must hold
does not: a run that ends with 251 (or by the signal, before the handler
is in place) leaves nothing in TMPDIR and nothing in the working
directory but the source, and a run that finished first (exit code 0)
leaves what an uninterrupted run leaves.
"""
import argparse
import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGPIPE, signal.SIGHUP]
DELAYS = 12


def source(units):
    lines = ["program big", "  real :: a(100)", "  a = 0", "  call s0(a)", "  print *, a(1)", "end program"]
    for k in range(units):
        lines += [f"subroutine s{k}(x)", "  real :: x(100)", "  integer :: i", "  do i = 1, 100",
                  f"    x(i) = x(i) + {k}.0 * i", "  end do", "end subroutine"]
    return "\n".join(lines) + "\n"


def run(yf90, root, text, opts, delay, sig):
    """One run in a directory of its own; the signal after `delay` seconds
    (None: no signal).  Returns the exit code, what TMPDIR holds and what
    the working directory holds besides the source."""
    work = tempfile.mkdtemp(dir=root)
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    with open(os.path.join(work, "b.f90"), "w") as f:
        f.write(text)
    env = dict(os.environ, TMPDIR=tmp)
    env.pop("TMP", None)
    p = subprocess.Popen([yf90] + opts + ["b.f90"], cwd=work, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if sig is not None:
        time.sleep(delay)
        try:
            p.send_signal(sig)
        except ProcessLookupError:
            pass
    rc = p.wait()
    left_tmp = sorted(os.listdir(tmp))
    left_here = sorted(set(os.listdir(work)) - {"b.f90", "tmp"})
    shutil.rmtree(work, ignore_errors=True)
    return rc, left_tmp, left_here


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    args = ap.parse_args()
    args.yf90 = os.path.abspath(args.yf90)
    text = source(150)
    failures = []
    root = tempfile.mkdtemp(prefix="yf90-signals-")
    try:
        for opts in ([], ["-qipa"]):
            start = time.monotonic()
            rc, left_tmp, finished = run(args.yf90, root, text, opts, 0, None)
            took = time.monotonic() - start
            if rc != 0 or left_tmp:
                failures.append(f"{opts}: the run without a signal ended with {rc}, TMPDIR {left_tmp}")
                continue
            points = [(took * 1.1 * i / (DELAYS - 1), SIGNALS[i % len(SIGNALS)]) for i in range(DELAYS)]
            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                results = list(pool.map(lambda pt: run(args.yf90, root, text, opts, *pt), points))
            for (delay, sig), (rc, left_tmp, left_here) in zip(points, results):
                where = f"{opts} {signal.Signals(sig).name} after {delay * 1000:.0f} ms"
                # 251 from the handler; a signal before the handler is in
                # place (the process starting) ends it the default way,
                # before it made anything.
                if rc in (251, -sig):
                    if left_tmp or left_here:
                        failures.append(f"{where}: exit code {rc}, left in TMPDIR {left_tmp}, here {left_here}")
                elif rc == 0:
                    if left_tmp or left_here != finished:
                        failures.append(f"{where}: finished, left in TMPDIR {left_tmp}, here {left_here}"
                                        f" (a run without a signal leaves {finished})")
                else:
                    failures.append(f"{where}: exit code {rc}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
