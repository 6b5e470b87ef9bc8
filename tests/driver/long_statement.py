#!/usr/bin/env python3
"""A statement of 300,000 terms (x = 1 + 1 + ... + 1, a chain of additions
as deep as it is long) compiles at the default level and at -O, and the
program prints its value: the semantic analysis and the translation into
HIL walk the tree recursively and must not run out of stack.

  long_statement.py --yf90 PATH"""
import argparse
import os
import subprocess
import sys
import tempfile

TERMS = 300000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    args = ap.parse_args()
    yf90 = os.path.abspath(args.yf90)
    ok = True
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "long.f90"), "w") as f:
            f.write("program long\nn = 1" + " + 1" * TERMS + "\nprint *, n\nend\n")
        for opts in ([], ["-O"]):
            r = subprocess.run([yf90] + opts + ["long.f90", "-o", "long"], cwd=work,
                               capture_output=True, text=True, timeout=1200)
            if r.returncode != 0:
                print(f"{opts}: yf90 exit {r.returncode}\n{r.stdout}{r.stderr}")
                ok = False
                continue
            out = subprocess.run(["./long"], cwd=work, capture_output=True, text=True).stdout.split()
            if out != [str(TERMS + 1)]:
                print(f"{opts}: the program printed {out}")
                ok = False
            else:
                print(f"{opts}: ok")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
