#!/usr/bin/env python3
"""Compile the Fortran 77 fixture units that `hiltool f77` prints with
gfortran and check what the programs print.

Each printed unit loses its "@process" line and its "character*4096
__io_str" declaration (gfortran knows neither), is compiled and run, and
its output, each line stripped of leading and trailing blanks, must be
the fixture's.  Without gfortran the test is skipped (exit code 77).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# Each fixture and what its program prints (f77fix.cpp says the same); a
# program of several units names their fixtures joined by "+".
FIXTURES = [
    ("sum", ["55"]),
    ("flow", ["1122"]),
    ("store", ["7.50    4.50   7"]),
    ("calls+twice", ["42"]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hiltool", required=True)
    args = ap.parse_args()
    gfortran = shutil.which("gfortran")
    if not gfortran:
        print("gfortran is not installed: skipped")
        return 77
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, expected in FIXTURES:
            text, ok = "", True
            for unit in name.split("+"):
                printed = subprocess.run([args.hiltool, "f77", unit], capture_output=True, text=True)
                if printed.returncode != 0:
                    print(f"{unit}: hiltool f77 failed with {printed.returncode}\n{printed.stderr}")
                    ok = False
                text += printed.stdout
            if not ok:
                failed += 1
                continue
            lines = [l for l in text.splitlines()
                     if not l.startswith("@process") and l.strip() != "character*4096 __io_str"]
            source = os.path.join(work, name + ".f")
            with open(source, "w") as f:
                f.write("\n".join(lines) + "\n")
            program = os.path.join(work, name)
            built = subprocess.run([gfortran, "-w", "-o", program, source], capture_output=True, text=True)
            if built.returncode != 0:
                print(f"{name}: gfortran refused the printed unit:\n{text}\n{built.stderr}")
                failed += 1
                continue
            ran = subprocess.run([program], capture_output=True, text=True, timeout=30)
            got = [l.strip() for l in ran.stdout.splitlines()]
            if ran.returncode != 0 or got != expected:
                print(f"{name}: expected {expected}, got {got} (exit code {ran.returncode})")
                failed += 1
            else:
                print(f"{name}: {' / '.join(got)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
