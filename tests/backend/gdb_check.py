#!/usr/bin/env python3
"""A debugger session over a program compiled with -g, through tq32.exe's
own code generator (level 0), through the LLVM path at level 0 (the debug
keyword tqllvm) and optimized (-O): gdb runs the commands of NAME.gdb over
NAME.f90, and what it shows (breakpoints by name and line, backtraces
through a procedure's ENTRY stubs, variables and dummy arguments, the
program's own output) must be NAME.expected for each, with addresses and
process numbers masked.

  gdb_check.py --yf90 PATH [--gdb PATH] [--paths templates,LLVM,O] [--elsewhere] NAME.f90

--paths chooses the code generators (templates,LLVM by default).  A path
whose session differs compares with NAME.PATH.expected where that file
exists.  --elsewhere compiles the source as src/NAME.f90 and runs gdb in
another directory (run/), as a user who builds in a tree and debugs from
beside it; the session's work directory shows as WORK.

Exits 77 (skip) when gdb is absent or cannot run a program here."""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile


def mask(text):
    out = []
    for line in text.splitlines():
        if "libthread_db" in line:
            continue
        line = re.sub(r"0x[0-9a-f]+", "ADDR", line)
        line = re.sub(r"process \d+", "process N", line)
        # The command file's own path, where gdb names it in an error.
        line = re.sub(r"\S*/tests/backend/gdb/", "GDBDIR/", line)
        out.append(line.rstrip())
    return "\n".join(out).strip() + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("--gdb", default="gdb")
    ap.add_argument("--paths", default="templates,LLVM")
    ap.add_argument("--elsewhere", action="store_true")
    ap.add_argument("source")
    a = ap.parse_args()
    paths = a.paths.split(",")
    gdb = shutil.which(a.gdb)
    if not gdb:
        print("gdb is absent: skipped")
        return 77
    base = os.path.splitext(a.source)[0]
    expected = open(base + ".expected").read()
    work = tempfile.mkdtemp(prefix="yf90-gdb-")
    bad = False
    try:
        src, run = work, work
        if a.elsewhere:
            src, run = os.path.join(work, "src"), os.path.join(work, "run")
            os.mkdir(src)
            os.mkdir(run)
        shutil.copy(a.source, src)
        name = os.path.relpath(os.path.join(src, os.path.basename(a.source)), work)
        prog = os.path.relpath(os.path.join(work, "prog"), run)
        prog = prog if "/" in prog else "./" + prog
        for tag, flags in (("templates", []), ("LLVM", ["-qfedebug=tqllvm"]), ("O", ["-O"])):
            if tag not in paths:
                continue
            c = subprocess.run([a.yf90, "-g"] + flags + [name, "-o", "prog"], cwd=work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if c.returncode != 0:
                print("%s: yf90 exits with %d:\n%s" % (tag, c.returncode, c.stdout.decode(errors="replace")))
                return 1
            r = subprocess.run([gdb, "-batch", "-nx", "-x", os.path.abspath(base + ".gdb"), prog], cwd=run,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                               timeout=120)
            # An error names the command file by its path.
            out = r.stdout.decode(errors="replace").replace(os.path.dirname(os.path.abspath(base)) + "/", "")
            out = out.replace(os.path.realpath(work), "WORK").replace(work, "WORK")
            got = mask(out)
            own = base + "." + tag + ".expected"
            want = open(own).read() if os.path.exists(own) else expected
            if "Breakpoint 1," not in got and ("ptrace" in got or "Operation not permitted" in got):
                print("gdb cannot run a program here: skipped\n" + got)
                return 77
            if got != want:
                bad = True
                print("%s: the session differs:" % tag)
                sys.stdout.writelines(difflib.unified_diff(want.splitlines(True), got.splitlines(True),
                                                           "expected", tag))
        return 1 if bad else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
