#!/usr/bin/env python3
"""Loads damaged copies of a module file: bytes changed at random, words set
to extreme values, the file cut short.  Each compile that uses the module
must end normally (a message and an exit code), never by a signal."""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

MODULE = """module m
integer, public :: x, v(3)
integer, private :: y
real, parameter :: r = 2.5
character(len=4) :: s = 'abcd'
type t
  integer a
  real b(2)
end type
interface g
  module procedure f
end interface
contains
integer function f(i, w)
integer i
real w(i)
f = i
end function
end module
"""
USER = """program p
use m
type(t) z
x = g(1, v) + int(r)
end
"""


def main():
    yf90 = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(1234)
    work = tempfile.mkdtemp(prefix="yf90-modfuzz-")
    try:
        with open(os.path.join(work, "m.f90"), "w") as f:
            f.write(MODULE)
        with open(os.path.join(work, "p.f90"), "w") as f:
            f.write(USER)
        subprocess.run([yf90, "-quit=sem", "m.f90"], cwd=work, capture_output=True, check=True)
        good = open(os.path.join(work, "m.mod"), "rb").read()
        failures = 0
        for n in range(rounds):
            data = bytearray(good)
            how = n % 3
            if how == 0:
                for _ in range(rng.randint(1, 8)):
                    data[rng.randrange(len(data))] = rng.randrange(256)
            elif how == 1:
                at = rng.randrange(0, len(data) - 4) & ~3
                struct.pack_into("<I", data, at, rng.choice([0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 65536]))
            else:
                data = data[: rng.randrange(len(data))]
            with open(os.path.join(work, "m.mod"), "wb") as f:
                f.write(data)
            r = subprocess.run([yf90, "-quit=sem", "p.f90"], cwd=work, capture_output=True, timeout=60)
            if r.returncode < 0 or r.returncode >= 128 and r.returncode != 255:
                failures += 1
                print(f"round {n}: exit {r.returncode}")
                sys.stdout.write(r.stderr.decode(errors="replace")[-2000:])
        print(f"{rounds} damaged module files, {failures} abnormal ends")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
