#!/usr/bin/env python3
"""The EXPECT comments of run_e2e.py: a case passes when every line of a
file gets exactly the messages it names, and fails on a message that is
missing, one more than named, one at another line or column, one whose
text differs, or one in another input file that names none.  Its "lines"
sections (of a file, or of the terminal: "stderr lines"): a case passes
when the lines appear in their order, and fails when one is missing or
out of order.  Its "renumber"
lines: numbers that differ only by where they start pass, numbers whose
links differ fail.

Usage: test_run_e2e.py --yf90 PATH
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# IMPLICIT twice for b gives 4110 at line 2; INTRINSIC of a name that is
# not intrinsic gives 4034 at line 3.
SOURCE = """implicit real (a-d)
implicit integer (b)  {l2}
intrinsic notone  {l3}
end
"""

ROWS = [
    # (what, comment of line 2, comment of line 3, passes)
    ("both named", "! EXPECT: KRC4-110", "! EXPECT: KRC4-034", True),
    ("one missing", "! EXPECT: KRC4-110", "", False),
    ("one more named", "! EXPECT: KRC4-110 KRC4-111", "! EXPECT: KRC4-034", False),
    ("at another line", "! EXPECT: KRC4-034", "! EXPECT: KRC4-110", False),
    ("column and text", "! EXPECT: KRC4-110@19 (E)  Type was already defined for letter b in previous IMPLICIT statement in this scope.  Previous definition holds.",
     "! EXPECT: KRC4-034@11", True),
    ("at another column", "! EXPECT: KRC4-110@20", "! EXPECT: KRC4-034", False),
    ("other text", "! EXPECT: KRC4-110 (E) Type was already defined for letter c in previous IMPLICIT statement in this scope.  Previous definition holds.",
     "! EXPECT: KRC4-034", False),
    ("other severity", "! EXPECT: KRC4-110@19 (S) Type was already defined for letter b in previous IMPLICIT statement in this scope.  Previous definition holds.",
     "! EXPECT: KRC4-034", False),
    ("two on a line, one with text", "! EXPECT: KRC4-110@19 (E) Type was already defined for letter b in previous IMPLICIT statement in this scope.  Previous definition holds.",
     "! EXPECT: KRC4-034 KRC4-034", False),
]


def run_case(yf90, work, l2, l3, more=""):
    path = os.path.join(work, "t.case")
    with open(path, "w", encoding="utf-8") as f:
        f.write("cmd: yf90 -c -quit=sem t.f90\n" + ("cmd: yf90 -c -quit=sem u.f90\n" if more else "")
                + "=== file t.f90\n" + SOURCE.format(l2=l2, l3=l3) + more)
    r = subprocess.run([sys.executable, os.path.join(HERE, "run_e2e.py"), "--yf90", yf90, path],
                       capture_output=True, text=True)
    return r.returncode == 0, r.stdout


# The source listing holds the source lines in order; between them the
# listing has other lines.
LINES_ROWS = [
    ("in order, with lines between", [">>>>> PROGRAM UNIT: main <<<<<", "       1  |   implicit real (a-d)",
                                      "       2  |   end"], True),
    ("out of order", ["       2  |   end", "       1  |   implicit real (a-d)"], False),
    ("one missing", ["       1  |   implicit real (a-d)", "       2  |   implicit complex (z)"], False),
]


# The same for the lines of the terminal: the unit's closing line and the
# file's.
STDERR_LINES_ROWS = [
    ("in order", ["** main   === End of Compilation 1 ===",
                  "KRC2-136  Compilation successful for file l.f90."], True),
    ("out of order", ["KRC2-136  Compilation successful for file l.f90.",
                      "** main   === End of Compilation 1 ==="], False),
    ("another unit", ["** l   === End of Compilation 1 ==="], False),
]


def run_lines_case(yf90, work, wanted, section="lines l.lst"):
    path = os.path.join(work, "l.case")
    with open(path, "w", encoding="utf-8") as f:
        f.write("cmd: yf90 -c -quit=sem -qsource l.f90\n=== file l.f90\nimplicit real (a-d)\nend\n"
                "=== " + section + "\n" + "".join("%s\n" % w for w in wanted))
    r = subprocess.run([sys.executable, os.path.join(HERE, "run_e2e.py"), "--yf90", yf90, path],
                       capture_output=True, text=True)
    return r.returncode == 0, r.stdout


# The run prints node numbers 0000001F, 0000001F, 00000020: expected
# texts with other numbers pass when they link the same way.
RENUMBER_ROWS = [
    ("shifted numbers", "a 0000000A -> 0000000A\nb 0000000B\n", True),
    ("a link differs", "a 0000000A -> 0000000B\nb 0000000B\n", False),
]


def run_renumber_case(yf90, work, expected):
    path = os.path.join(work, "r.case")
    with open(path, "w", encoding="utf-8") as f:
        f.write("renumber: \\b[0-9A-F]{8}\\b\ncmd: sh r.sh\n=== file r.sh\n"
                "echo 'a 0000001F -> 0000001F'\necho 'b 00000020'\n=== stdout\n" + expected)
    r = subprocess.run([sys.executable, os.path.join(HERE, "run_e2e.py"), "--yf90", yf90, path],
                       capture_output=True, text=True)
    return r.returncode == 0, r.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    args = ap.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="yf90-e2e-self-") as work:
        for what, l2, l3, passes in ROWS:
            ok, out = run_case(args.yf90, work, l2, l3)
            if ok != passes:
                failed += 1
                print(f"{what}: the case {'failed' if passes else 'passed'}, expected the opposite\n{out}")
        # A second unit in another input file: its message fails the case
        # though the first file names all of its own.
        ok, out = run_case(args.yf90, work, "! EXPECT: KRC4-110", "! EXPECT: KRC4-034",
                           "=== file u.f90\nimplicit real (a)\nimplicit integer (a)\nend\n")
        if ok:
            failed += 1
            print(f"a message in a file that names none: the case passed, expected it to fail\n{out}")
        for what, wanted, passes in LINES_ROWS:
            ok, out = run_lines_case(args.yf90, work, wanted)
            if ok != passes:
                failed += 1
                print(f"lines, {what}: the case {'failed' if passes else 'passed'}, expected the opposite\n{out}")
        for what, wanted, passes in STDERR_LINES_ROWS:
            ok, out = run_lines_case(args.yf90, work, wanted, "stderr lines")
            if ok != passes:
                failed += 1
                print(f"stderr lines, {what}: the case {'failed' if passes else 'passed'}, expected the opposite\n{out}")
        for what, expected, passes in RENUMBER_ROWS:
            ok, out = run_renumber_case(args.yf90, work, expected)
            if ok != passes:
                failed += 1
                print(f"renumber, {what}: the case {'failed' if passes else 'passed'}, expected the opposite\n{out}")
    print("all rows agree" if not failed else f"{failed} rows disagree")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
