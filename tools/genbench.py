#!/usr/bin/env python3
"""The translation into HIL ("FE.gen") on the shared generated source
(tools/bigsource.py, 200,000 and more lines), in source lines per second
(the aim: at least 300,000).  The figure is read from yf90's phase timers
(-qasti=times prints them into the listing), best of three runs.  The
timers print each program unit's times to the hundredth of a second, so
the subroutines are generated as the procedures of one module, one unit."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bigsource  # noqa: E402

TIMER = re.compile(r"^\s*(FE\.gen|FE\.semantics|FE)\.{3,}\s*([0-9.]+)\s*$", re.M)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-genbench-")
    try:
        lines = bigsource.write(os.path.join(work, "big.f90"), module=True)
        best = {}
        for _ in range(3):
            r = subprocess.run([yf90, "-qnoobj", "-qasti=times", "big.f90"], cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(work, "big.lst"), encoding="latin-1") as f:
                found = {name: float(t) for name, t in TIMER.findall(f.read())}
            for name, t in found.items():
                best[name] = min(t, best.get(name, t))
        gen = best.get("FE.gen")
        if gen is None:
            print("FE.gen: no phase timer in the listing (exit %d)" % r.returncode)
        elif gen == 0:
            print("FE.gen: %d lines in under 0.01 s of processor time" % lines)
        else:
            print("FE.gen (translation into HIL): %d lines in %.2f s of processor time: %.0f lines per second "
                  "(the aim: at least 300,000); the whole front end %.2f s, of it the semantic analysis %.2f s%s"
                  % (lines, gen, lines / gen, best.get("FE", 0), best.get("FE.semantics", 0),
                     "" if r.returncode == 0 else " (exit %d)" % r.returncode))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
