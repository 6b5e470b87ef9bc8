#!/usr/bin/env python3
"""The EXPECT comments of run_e2e.py: a case passes when every line of a
file gets exactly the messages it names, and fails on a message that is
missing, one more than named, or one at another line.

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
]


def run_case(yf90, work, l2, l3):
    path = os.path.join(work, "t.case")
    with open(path, "w", encoding="utf-8") as f:
        f.write("cmd: yf90 -c -quit=sem t.f90\n=== file t.f90\n" + SOURCE.format(l2=l2, l3=l3))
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
    print("all rows agree" if not failed else f"{failed} rows disagree")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
