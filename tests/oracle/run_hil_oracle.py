#!/usr/bin/env python3
"""Translate a program into HIL, print each unit back as FORTRAN 77 and
check that gfortran's build of the printed units prints what gfortran's
build of the program prints, byte for byte.

With --scalarized the units are printed after the Scalarizer instead:
yf90 -c -quit=asti -qasti=f77stdio leaves t.f77, whose "@process" lines
are dropped.

yf90 -c -quit=gen -qasti=f77stdio -qfedebug=hil leaves t1.hil, t2.hil, ...
(one per unit); `hiltool f77` prints each, the "@process" line and the
"character*4096 __io_str" declaration dropped (gfortran knows neither).
Without gfortran the test is skipped (exit code 77).
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def run(cmd, cwd, timeout=120):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("--hiltool", required=True)
    ap.add_argument("--scalarized", action="store_true")
    ap.add_argument("--transformed", action="store_true")
    ap.add_argument("source")
    args = ap.parse_args()
    args.yf90 = os.path.abspath(args.yf90)
    args.hiltool = os.path.abspath(args.hiltool)
    gfortran = shutil.which("gfortran")
    if not gfortran:
        print("gfortran is not installed: skipped")
        return SKIP
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "t.f90")
        shutil.copy(args.source, src)
        if args.scalarized:
            return scalarized(args, gfortran, work)
        r = run([args.yf90, "-c", "-quit=gen", "-qasti=f77stdio", "-qfedebug=hil", "t.f90"], work)
        if r.returncode != 0:
            print(r.stdout + r.stderr)
            print(f"yf90 ended with {r.returncode}")
            return 1
        hils = sorted(glob.glob(os.path.join(work, "t*.hil")), key=lambda p: int(os.path.basename(p)[1:-4]))
        if not hils:
            print("no HIL files were written")
            return 1
        printed = []
        for h in hils:
            p = run([args.hiltool, "f77", h], work)
            if p.returncode != 0:
                print(p.stdout + p.stderr)
                print(f"hiltool f77 {os.path.basename(h)} ended with {p.returncode}")
                return 1
            lines = [l for l in p.stdout.splitlines()
                     if not l.startswith("@process") and "__io_str" not in l]
            printed.append("\n".join(lines) + "\n")
        return compare(gfortran, work, "".join(printed))


def scalarized(args, gfortran, work):
    flags = ["-O", "-qasti=par:coalesce"] if args.transformed else []
    r = run([args.yf90, "-c"] + flags + ["-quit=asti", "-qasti=f77stdio", "t.f90"], work)
    f77 = os.path.join(work, "t.f77")
    if r.returncode != 0 or not os.path.exists(f77):
        print(r.stdout + r.stderr)
        print(f"yf90 ended with {r.returncode}")
        return 1
    with open(f77) as f:
        lines = [l for l in f.read().splitlines() if not l.startswith("@process")]
    if args.transformed:
        lines = [re.sub(r"^(\t *)parallel do ", r"\1do ", l) for l in lines
                 if not re.match(r"^\t *local ", l)]
        return compare(gfortran, work, "\n".join(lines) + "\n", ["-fdollar-ok"])
    return compare(gfortran, work, "\n".join(lines) + "\n")


def compare(gfortran, work, printed, back_flags=()):
    """gfortran builds of the program and of the printed units print the same."""
    with open(os.path.join(work, "back.f"), "w") as f:
        f.write(printed)
    outputs = []
    for name, source in (("orig", "t.f90"), ("back", "back.f")):
        extra = list(back_flags) if name == "back" else []
        c = run([gfortran, "-w"] + extra + ["-o", name, source], work)
        if c.returncode != 0:
            print(printed)
            print(c.stdout + c.stderr)
            print(f"gfortran refused {source}")
            return 1
        outputs.append(run([os.path.join(work, name)], work, 60).stdout)
    if outputs[0] != outputs[1]:
        print("--- printed units:\n" + printed)
        print("--- gfortran of the program:\n" + outputs[0])
        print("--- gfortran of the printed units:\n" + outputs[1])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
