#!/usr/bin/env python3
"""Translate one program of the corpus into HIL with yf90 and check that
every unit of it gets its HIL dump.

The program (with the options of its 'options:' header line, and its
NAME*.inc files beside it) is compiled with -quit=gen -qfe=h under a time
limit.  The run must end with return code 0, and the listing must hold one
"%% hil" ... "%% end" dump for each unit named on the 'units:' line.

A program that semantic analysis refuses (a message of severity S or
worse, so no unit reaches the translation) or that stops in an earlier
phase is skipped, with exit code 77.
With --skip-storage a program that uses COMMON, EQUIVALENCE, derived types
or NAMELIST is skipped as well: for use while the storage translation of
those is a stand-in.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_corpus import header  # noqa: E402

SKIP = 77
STORAGE = re.compile(r"^\s*(common|equivalence|namelist|type\s*[,:(]|type\s+[a-z])", re.I | re.M)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("--skip-storage", action="store_true")
    ap.add_argument("--timeout", type=int, default=120)
    ap.add_argument("source")
    args = ap.parse_args()
    units, options, _ = header(args.source)
    with open(args.source, encoding="latin-1") as f:
        text = f.read()
    if args.skip_storage and STORAGE.search(text):
        print(f"{args.source}: uses storage association, derived types or namelists: skipped")
        return SKIP
    work = tempfile.mkdtemp(prefix="corpushil")
    try:
        name = os.path.basename(args.source)
        shutil.copy(args.source, os.path.join(work, name))
        stem = os.path.splitext(args.source)[0]
        for inc in glob.glob(glob.escape(stem) + "*.inc"):
            shutil.copy(inc, os.path.join(work, os.path.basename(inc)))
        cmd = [os.path.abspath(args.yf90), "-c", "-quit=gen", "-qfe=h"] + options + [name]
        try:
            run = subprocess.run(cmd, cwd=work, capture_output=True, text=True, errors="replace",
                                 timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print(f"{args.source}: no end after {args.timeout} s")
            return 1
        listing = ""
        lst = os.path.join(work, os.path.splitext(name)[0] + ".lst")
        if os.path.exists(lst):
            with open(lst, encoding="latin-1") as f:
                listing = f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out = run.stdout + run.stderr
    refusals = re.findall(r"^.*KRC\d-\d{3}\s+\((?:S|U)\).*$", out, re.M)
    if run.returncode != 255 and refusals:
        # The messages say why; they show in the test's output.
        print(f"{args.source}: refused by the semantic analysis: skipped")
        print("\n".join(refusals))
        return SKIP
    if run.returncode == 255 and "In Hil generation phase" not in out:
        print(f"{args.source}: stops before the translation into HIL: skipped")
        print(out)
        return SKIP
    faults = []
    if run.returncode != 0:
        faults.append(f"return code {run.returncode}")
    dumps = len(re.findall(r"^%% hil$", listing, re.M))
    ends = len(re.findall(r"^%% end$", listing, re.M))
    if dumps != len(units) or ends != len(units):
        faults.append(f"{dumps} HIL dumps and {ends} ends for {len(units)} units")
    if faults:
        print(f"{args.source}:")
        for f in faults:
            print("  " + f)
        print("--- output of " + " ".join(cmd))
        print(out)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
