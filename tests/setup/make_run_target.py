#!/usr/bin/env python3
"""`make run` builds the CMake target `compiler` only: what compiling,
linking and running a program needs (yf90, the back end with its LLVM
path, bnd386, the run-time library) and none of the tests, fuzzers or
benchmarks, which `make check` builds.

  make_run_target.py BUILD_DIR

Reads the build graph with `ninja -t inputs`; exits 77 (skip) when the
build directory is not a Ninja one."""
import os
import re
import subprocess
import sys

build = sys.argv[1]
if not os.path.exists(os.path.join(build, "build.ninja")):
    print("not a Ninja build: skipped")
    sys.exit(77)
inputs = subprocess.run(["ninja", "-C", build, "-t", "inputs", "compiler"], capture_output=True, text=True,
                        check=True).stdout.splitlines()
needed = {"yf90": r"^cmake_object_order_depends_target_yf90$", "tq32.exe": r"tq32\.dir/tq32main\.cpp\.o$",
          "tq32llvm.exe": r"^tq32llvm\.exe$", "bnd386": r"bnd386\.dir/bnd386\.cpp\.o$",
          "the run-time library": r"^libyf90rt\.a$"}
bad = False
for what, pattern in needed.items():
    if not any(re.search(pattern, i) for i in inputs):
        print("the target does not build %s" % what)
        bad = True
extra = [i for i in inputs if re.search(r"(^|/)(tests|tools/\w*bench)/|fuzz|gtest|bench", i)]
if extra:
    print("the target builds what only the tests need:\n  " + "\n  ".join(extra[:20]))
    bad = True
print("ok" if not bad else "FAILED")
sys.exit(1 if bad else 0)
