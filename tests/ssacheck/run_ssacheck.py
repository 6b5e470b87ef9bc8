#!/usr/bin/env python3
"""Check the SSA invariants over every unit of a set of Fortran programs.

Each program is compiled with -c -O and the debug keyword "ssacheck",
which checks the SSA form after every build: reaching definitions
dominate their uses or are phis, phis sit on the iterated dominance
frontier of their variable, and a phi has one parameter per in-edge.
The back end is replaced by a script that writes a dummy object, so only
the front end and the optimizer run.  A fault line of the check, an
internal error, a crash or a hang fails the run.

usage: run_ssacheck.py --yf90 YF90 DIR [DIR ...]   (a DIR that does not
exist is skipped: the outside corpus is optional)
"""
import argparse
import concurrent.futures
import os
import pathlib
import subprocess
import sys
import tempfile

BACKEND = """#!/bin/sh
while [ $# -gt 0 ]; do
  if [ "$1" = -O ]; then echo object > "$2"; shift; fi
  shift
done
"""


def check(yf90, src, work):
    d = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, KELPA=os.path.join(work, "be.sh"))
    try:
        p = subprocess.run([yf90, "-c", "-O", "-qfedebug=ssacheck", str(src), "-o", os.path.join(d, "x.obj")],
                           cwd=d, env=env, capture_output=True, text=True, timeout=120, errors="replace")
    except subprocess.TimeoutExpired:
        return f"{src.name}: timed out"
    out = p.stdout + p.stderr
    bad = [l for l in out.splitlines() if l.startswith("SSA check") or "INTERNAL ERROR" in l]
    if p.returncode < 0 or p.returncode >= 128:
        bad.append(f"exit status {p.returncode}")
    return f"{src.name}: " + "; ".join(bad[:3]) if bad else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("dirs", nargs="+")
    a = ap.parse_args()
    a.yf90 = os.path.abspath(a.yf90)
    files = []
    for d in a.dirs:
        p = pathlib.Path(d).resolve()
        if p.is_dir():
            files += sorted(f for f in p.iterdir() if f.suffix.lower() in (".f90", ".f"))
    with tempfile.TemporaryDirectory() as work:
        be = os.path.join(work, "be.sh")
        with open(be, "w") as f:
            f.write(BACKEND)
        os.chmod(be, 0o755)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as ex:
            faults = [r for r in ex.map(lambda s: check(a.yf90, s, work), files) if r]
    for f in faults:
        print(f)
    print(f"ssacheck: {len(files)} programs, {len(faults)} with faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
