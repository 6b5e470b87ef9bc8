#!/usr/bin/env python3
"""Runs one back-end case: cases/NAME.zc assembled into Z-code streams,
compiled by tq32.exe at -I 0 (by its own code generator and, with -L, by
the LLVM path) and at -I 3, linked with cases/NAME.c (and the
C stubs of stubs.c) by `cc -m32` and run; stdout must equal cases/NAME.out
in each of the three.

With --yf90, cases/NAME.f (where there is one) is compiled by the whole
compiler instead and linked with the same driver; such a case is skipped
while the compiler writes no code for it (its object defines no
procedure).

Lines at the top of the .zc file change what is expected:
  #! exit: N          tq32.exe must exit with N (no object is made)
  #! stderr: TEXT     its standard error must be this one line
  #! asm: WORD ...    with -A, the assembler must name these words
  #! templates:       at -I 0 the template code generator translates the
                      unit itself (tq32.exe -v does not hand it to the
                      LLVM path)
  #! memfile:         the streams also go through shared blocks of 64
                      bytes (spilling into files), and "tq32.exe -m" must
                      write the same object as from plain files
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


RUNS = (("0", ["-I", "0"]), ("L", ["-I", "0", "-L"]), ("3", ["-I", "3"]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zcasm", required=True)
    ap.add_argument("--tq32", required=True)
    ap.add_argument("--runtime", required=True)
    ap.add_argument("--yf90")
    ap.add_argument("case")
    a = ap.parse_args()
    base = os.path.splitext(a.case)[0]
    name = os.path.basename(base)
    want = {}
    with open(a.case) as f:
        for line in f:
            if not line.startswith("#!"):
                break
            key, _, value = line[2:].strip().partition(":")
            want[key.strip()] = value.strip()
    cc = shutil.which("cc")
    tmp = tempfile.mkdtemp(prefix="yf90-be-")
    try:
        if a.yf90:
            return from_source(a, base, name, tmp, cc)
        zc = os.path.join(tmp, name)
        subprocess.run([a.zcasm, a.case, zc], check=True)
        streams = [zc + s for s in (".ZH", ".ZI", ".Z", ".ZS")]
        if "exit" in want:
            obj = os.path.join(tmp, name + ".o")
            p = subprocess.run([a.tq32, "-O", obj, "-I", "0"] + streams,
                               capture_output=True, text=True)
            ok = p.returncode == int(want["exit"])
            if "stderr" in want and p.stderr.strip() != want["stderr"]:
                ok = False
            if os.path.exists(obj):
                print("an object was left behind")
                ok = False
            if not ok:
                print("exit", p.returncode, "stderr:", p.stderr)
                return 1
            return 0
        outs = []
        # Level 0 twice: the template code generator, and the LLVM path
        # (-L); then -I 3.  The listing always comes from the LLVM path, in
        # a run of its own.
        for tag, opts in RUNS:
            obj = os.path.join(tmp, "%s-%s.o" % (name, tag))
            asm = os.path.join(tmp, "%s-%s.s" % (name, tag))
            checked = "templates" in want and tag == "0"
            p = subprocess.run([a.tq32, "-O", obj] + opts + (["-v"] if checked else []) + streams,
                               capture_output=True, text=True)
            if checked and "LLVM path" in p.stderr:
                print("tq32.exe -I 0 hands the unit to the LLVM path:", p.stderr)
                return 1
            if p.returncode == 0 and "asm" in want:
                p = subprocess.run([a.tq32, "-A", asm] + opts + streams, capture_output=True, text=True)
            if p.returncode != 0:
                print("tq32.exe %s: exit %d: %s" % (" ".join(opts), p.returncode, p.stderr))
                return 1
            if "asm" in want:
                text = open(asm).read()
                for word in want["asm"].split():
                    if word not in text:
                        print("the assembler does not name", word)
                        return 1
            if cc is None:
                return 77
            exe = os.path.join(tmp, "%s-%s" % (name, tag))
            srcs = [base + ".c", os.path.join(os.path.dirname(a.case), "..", "stubs.c"),
                    os.path.join(a.runtime, "ops", "qvfops.c")]
            p = subprocess.run([cc, "-m32", "-no-pie", "-msse2", "-mfpmath=sse", "-ffp-contract=off",
                                "-I", os.path.dirname(os.path.abspath(a.runtime)), "-o", exe] + srcs + [obj, "-lquadmath", "-lm"],
                               capture_output=True, text=True)
            if p.returncode != 0:
                if "cannot find" in p.stderr or "No such file" in p.stderr and "crt" in p.stderr:
                    return 77  # no 32-bit C library here
                print("cc -m32:", p.stderr)
                return 1
            p = subprocess.run([exe], capture_output=True, text=True, timeout=20)
            outs.append(p.stdout)
        if "memfile" in want:
            objm = os.path.join(tmp, name + "-m.o")
            env = dict(os.environ, TMP=tmp)
            p = subprocess.run([a.zcasm, "-m", a.case, objm, a.tq32], env=env,
                               capture_output=True, text=True)
            plain = open(os.path.join(tmp, "%s-0.o" % name), "rb").read()
            if p.returncode != 0 or not os.path.exists(objm) or open(objm, "rb").read() != plain:
                print("tq32.exe -m: exit %d, not the same object: %s" % (p.returncode, p.stderr))
                return 1
            left = [f for f in os.listdir(tmp) if f.startswith("zcasm")]
            if left:
                print("left behind:", left)
                return 1
        expected = open(base + ".out").read()
        for (tag, opts), out in zip(RUNS, outs):
            if out != expected:
                print("tq32.exe %s gives:\n%s\nexpected:\n%s" % (" ".join(opts), out, expected))
                return 1
        return 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def link_and_run(a, base, obj, exe, cc):
    srcs = [base + ".c", os.path.join(os.path.dirname(a.case), "..", "stubs.c"),
            os.path.join(a.runtime, "ops", "qvfops.c")]
    p = subprocess.run([cc, "-m32", "-no-pie", "-msse2", "-mfpmath=sse", "-ffp-contract=off",
                        "-I", os.path.dirname(os.path.abspath(a.runtime)), "-o", exe] + srcs +
                       [obj, "-lquadmath", "-lm"], capture_output=True, text=True)
    if p.returncode != 0:
        return None, "cc -m32: " + p.stderr
    p = subprocess.run([exe], capture_output=True, text=True, timeout=20)
    return p.stdout, None


def from_source(a, base, name, tmp, cc):
    src = base + ".f"
    if not os.path.exists(src) or cc is None:
        return 77
    shutil.copy(src, tmp)
    outs = []
    for level in ("-O0", "-O2"):
        p = subprocess.run([os.path.abspath(a.yf90), "-c", level, name + ".f"], cwd=tmp,
                           capture_output=True, text=True)
        obj = os.path.join(tmp, name + ".obj")
        if not os.path.exists(obj):
            print("yf90 %s: exit %d\n%s%s" % (level, p.returncode, p.stdout, p.stderr))
            return 1
        nm = subprocess.run(["nm", obj], capture_output=True, text=True).stdout
        if " T " not in nm:
            return 77  # the compiler writes no code yet
        out, err = link_and_run(a, base, obj, os.path.join(tmp, name + level), cc)
        if err:
            print(err)
            return 1
        outs.append(out)
        os.remove(obj)
    expected = open(base + ".out").read()
    for level, out in zip(("-O0", "-O2"), outs):
        if out != expected:
            print("yf90 %s gives:\n%s\nexpected:\n%s" % (level, out, expected))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
