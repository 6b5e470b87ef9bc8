#!/usr/bin/env python3
"""Compiles one program of the suite, runs it and compares its output with
the expected file beside it.  A compile that reports one of the compiler's
own internal checks fails the run even when the program comes out right.

  run_program.py --compiler PATH [--flag F ...] [--then F ...] [--stack-kb N] PROGRAM.f90

The compiler is yf90 or gfortran (told by its name); the program runs in a
fresh temporary directory, with NAME.in as its standard input when that
file exists.  The run passes when the output equals NAME.expected line for
line and its last line is "OK".  With --stack-kb the program runs with its
stack limited to N KB (as `ulimit -s N` does).  With --then the program,
once it has passed, is compiled again in the same directory with those
options (after the files its run wrote, such as a profile) and run and
compared once more."""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

# The banners of the compiler's internal checks and internal errors, and
# the link-time step's reports of an analysis it gave up or of a command
# that failed under it (the program then comes from the objects compiled
# without it).
INTERNAL = re.compile(r"COMPILER INTERNAL ERROR|Internal Compiler Error|internal compiler error"
                      r"|Alias Analysis Error|IPA: command failed")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compiler", required=True)
    ap.add_argument("--flag", action="append", default=[])
    ap.add_argument("--then", action="append", default=[])
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--stack-kb", type=int, default=0)
    ap.add_argument("program")
    args = ap.parse_args()

    src = os.path.abspath(args.program)
    base = os.path.splitext(src)[0]
    name = os.path.basename(base)
    with open(base + ".expected") as f:
        expected = f.read().splitlines()
    stdin_path = base + ".in"

    work = tempfile.mkdtemp(prefix="yf90-prog-")
    try:
        shutil.copy(src, work)
        compiler = os.path.abspath(args.compiler)
        rc = build_and_run(args, compiler, args.flag, src, work, name, expected, stdin_path)
        if rc == 0 and args.then:
            os.remove(os.path.join(work, name))
            rc = build_and_run(args, compiler, args.then, src, work, name, expected, stdin_path)
        return rc
    finally:
        shutil.rmtree(work, ignore_errors=True)


def build_and_run(args, compiler, flags, src, work, name, expected, stdin_path):
    cmd = [compiler] + flags + [os.path.basename(src), "-o", name]
    if os.path.basename(compiler).startswith("gfortran"):
        cmd = [compiler, "-w"] + flags + [os.path.basename(src), "-o", name]
    comp = subprocess.run(cmd, cwd=work, capture_output=True, text=True,
                          timeout=args.timeout * 4)
    exe = os.path.join(work, name)
    internal = INTERNAL.search(comp.stdout + comp.stderr)
    if internal:
        sys.stdout.write(comp.stdout + comp.stderr)
        print("%s: the compiler reported an internal check (%s)" % (name, internal.group(0)))
        return 1
    if not os.path.exists(exe):
        sys.stdout.write(comp.stdout + comp.stderr)
        for lst in os.listdir(work):
            if lst.endswith(".lst"):
                sys.stdout.write(open(os.path.join(work, lst), errors="replace").read())
        print("%s: no program made (exit %d)" % (name, comp.returncode))
        return 1
    stdin = open(stdin_path) if os.path.exists(stdin_path) else subprocess.DEVNULL
    def limit_stack():
        if args.stack_kb:
            n = args.stack_kb * 1024
            resource.setrlimit(resource.RLIMIT_STACK, (n, n))
    run = subprocess.run([exe], cwd=work, stdin=stdin, capture_output=True,
                         text=True, timeout=args.timeout, preexec_fn=limit_stack)
    got = run.stdout.splitlines()
    if got != expected or run.returncode != 0:
        print("%s: exit %d; output differs from %s.expected" % (name, run.returncode, name))
        for i in range(max(len(got), len(expected))):
            g = got[i] if i < len(got) else "<none>"
            e = expected[i] if i < len(expected) else "<none>"
            mark = "  " if g == e else "! "
            print("%s%-40s | %s" % (mark, g, e))
        if run.stderr:
            print("stderr:", run.stderr)
        return 1
    if not got or got[-1] != "OK":
        print("%s: the last line is not OK" % name)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
