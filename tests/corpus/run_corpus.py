#!/usr/bin/env python3
"""Parse one program of the corpus with yf90 and check that the whole
program parses cleanly.

Each corpus file names, in its first comment lines,
    units: NAME ...        the program units it holds, in order
    options: -qhpf ...     options to give besides the defaults (optional)
    kinds: KIND ...        node kinds that the tree must hold (optional; the
                           AST dump in the listing shows them)
Files NAME*.inc beside a program NAME.f or NAME.f90 are copied with it, for
its INCLUDE lines.  The program is compiled up to the end of the parse; the run must end with
return code 0, report no syntax message (component 3) and no language-level
message (component 7), and end one unit for each name listed.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def header(path):
    units, options, kinds = None, [], []
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"^[!cC*]\s*(units|options|kinds):\s*(.*)$", line.rstrip("\n"))
            if m and m.group(1) == "units":
                units = m.group(2).split()
            elif m and m.group(1) == "options":
                options = m.group(2).split()
            elif m:
                kinds += m.group(2).split()
    if units is None:
        sys.exit(f"{path}: no 'units:' line")
    return units, options, kinds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("source")
    args = ap.parse_args()
    units, options, kinds = header(args.source)
    if kinds:
        options = options + ["-qfe(d(2))"]
    work = tempfile.mkdtemp(prefix="corpus")
    try:
        name = os.path.basename(args.source)
        shutil.copy(args.source, os.path.join(work, name))
        stem = os.path.splitext(args.source)[0]
        for inc in glob.glob(glob.escape(stem) + "*.inc"):
            shutil.copy(inc, os.path.join(work, os.path.basename(inc)))
        cmd = [os.path.abspath(args.yf90), "-c", "-quit=prs"] + options + [name]
        run = subprocess.run(cmd, cwd=work, capture_output=True, text=True, errors="replace")
        listing = ""
        lst = os.path.join(work, os.path.splitext(name)[0] + ".lst")
        if os.path.exists(lst):
            with open(lst, encoding="latin-1") as f:
                listing = f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out = run.stdout + run.stderr
    faults = []
    if run.returncode != 0:
        faults.append(f"return code {run.returncode}")
    for line in out.splitlines():
        if re.search(r"KRC[37]-\d{3}", line):
            faults.append("message: " + line)
    ended = [m.group(1).lower() for m in re.finditer(r"\*\* (\S+)\s+=== End of Compilation", out)]
    if ended != [u.lower() for u in units]:
        faults.append(f"units ended: {ended}, expected {units}")
    for kind in kinds:
        if not re.search(r"\[" + re.escape(kind) + r"[ \]]", listing):
            faults.append(f"no {kind} node in the tree")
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
