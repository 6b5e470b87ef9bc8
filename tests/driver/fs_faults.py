#!/usr/bin/env python3
"""File systems that cannot take what a compilation writes: a full TMP
directory (the back-end streams), a full or read-only working directory
(the listing, the IPA file), a full or read-only TMPDIR, an object
directory that is full or read-only.  Each gives one message for each file
that cannot be written, naming it and what failed, exit code 12, no
internal error and no partial or empty listing.

  fs_faults.py --yf90 PATH

The full and read-only file systems are small tmpfs mounts; exits 77
(skip) where this process cannot mount one."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = "program p\ncall sub(3)\nend\nsubroutine sub(n)\nprint *, n * 2\nend\n"

# (name, command, where the compiler runs, TMP, TMPDIR, exit code,
#  standard error, files left in the working directory)
CASES = [
    ("TMP full", ["p.f90"], "work", "full", None, 12,
     ["** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "Unable to write the back-end stream FKR4<PID>.Z0 in '<FULL>': No space left on device",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
    ("working directory full", ["-qsource", "p.f90"], "full", None, None, 12,
     ["Unable to write compiler listing file 'p.lst': No space left on device",
      "** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "tq32.exe: cannot write .p-<NAME>.obj: No space left on device",
      "KRC2-137  Compilation failed for file p.f90."], ["fill", "p.f90"]),
    ("-qsource, working directory read-only", ["-c", "-qsource", "p.f90", "-o", "<TMP>/p.obj"], "ro", None, None, 12,
     ["Unable to open compiler listing file 'p.lst': Read-only file system",
      "** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
    ("-qipa, working directory full", ["-qipa=high", "p.f90"], "full", "tmp", None, 12,
     ["** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "Unable to write the IPA file './p.ipa': No space left on device",
      "KRC2-137  Compilation failed for file p.f90."], ["fill", "p.f90"]),
    ("-qipa, working directory read-only", ["-qipa=high", "p.f90"], "ro", "tmp", None, 12,
     ["** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "Unable to create the IPA file './p.ipa': Read-only file system",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
    # The streams go to TMPDIR as every other temporary does: the compile
    # fails, and the IPA file it wrote goes with it.
    ("-qipa, TMPDIR full", ["-qipa=high", "p.f90", "-o", "p"], "work", "tmp", "full", 12,
     ["** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "Unable to write the back-end stream FKR4<PID>.Z0 in '<FULL>': No space left on device",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
    ("TMPDIR read-only", ["-c", "p.f90"], "work", None, "ro", 12,
     ["Unable to create a temporary object in '<RO>': Read-only file system",
      "** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
    ("object directory read-only", ["-c", "p.f90", "-o", "<RO>/p.obj"], "work", None, None, 12,
     ["** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "tq32.exe: cannot write <RO>/p.obj: Read-only file system",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
    ("object directory full", ["-c", "p.f90", "-o", "<FULL>/p.obj"], "work", None, None, 12,
     ["** p   === End of Compilation 1 ===",
      "** sub   === End of Compilation 2 ===",
      "tq32.exe: cannot write <FULL>/p.obj: No space left on device",
      "KRC2-137  Compilation failed for file p.f90."], ["p.f90"]),
]


def mount(where, *options):
    os.makedirs(where, exist_ok=True)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", ",".join(("size=64k",) + options), "tmpfs", where],
                       capture_output=True)
    return r.returncode == 0


def fill(where):
    try:
        with open(os.path.join(where, "fill"), "wb") as f:
            while True:
                f.write(b"\0" * 4096)
                f.flush()
    except OSError:
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    a = ap.parse_args()
    yf90 = os.path.abspath(a.yf90)
    top = tempfile.mkdtemp(prefix="yf90-fs-")
    dirs = {k: os.path.join(top, k) for k in ("work", "tmp", "full", "ro", "tmpfull")}
    mounted = []
    bad = False
    try:
        for k in ("full", "ro", "tmpfull"):
            if not mount(dirs[k]):
                print("cannot mount a tmpfs here: skipped")
                return 77
            mounted.append(dirs[k])
        for d in ("work", "tmp"):
            os.makedirs(dirs[d], exist_ok=True)
            with open(os.path.join(dirs[d], "p.f90"), "w") as f:
                f.write(SOURCE)
        with open(os.path.join(dirs["full"], "p.f90"), "w") as f:
            f.write(SOURCE)
        with open(os.path.join(dirs["ro"], "p.f90"), "w") as f:
            f.write(SOURCE)
        subprocess.run(["mount", "-o", "remount,ro", dirs["ro"]], check=True)
        fill(dirs["full"])
        fill(dirs["tmpfull"])
        for name, args, cwd, tmp, tmpdir, rc, err, left in CASES:
            env = dict(os.environ)
            for k in ("TMP", "TMPDIR", "IPADIR"):
                env.pop(k, None)
            full_dir = dirs["tmpfull"]
            if tmp:
                env["TMP"] = full_dir if tmp == "full" else dirs["tmp"]
            if tmpdir:
                env["TMPDIR"] = full_dir if tmpdir == "full" else dirs["ro"]
            env["IPADIR"] = "."
            work = dirs[cwd]
            before = set(os.listdir(work))
            places = {"<TMP>": dirs["tmp"], "<RO>": dirs["ro"], "<FULL>": full_dir}
            argv = [places.get(w[:w.index(">") + 1], "") + w[w.index(">") + 1:] if w.startswith("<") else w
                    for w in args]
            r = subprocess.run([yf90] + argv, cwd=work, env=env, capture_output=True, text=True,
                               stdin=subprocess.DEVNULL, timeout=120)
            got = r.stderr.replace(full_dir, "<FULL>").replace(dirs["ro"], "<RO>")
            got = re.sub(r"\.p-[A-Za-z0-9]{6}\.obj", ".p-<NAME>.obj", got)
            got = re.sub(r"FKR4\d{4}", "FKR4<PID>", got)
            got = re.sub(r"<FULL>/[A-Za-z0-9]{6}\.obj", "<FULL>/<NAME>.obj", got).splitlines()
            now = sorted(os.listdir(work))
            problems = []
            if r.returncode != rc:
                problems.append("exit code %d, expected %d" % (r.returncode, rc))
            if got != err:
                problems.append("standard error:\n  " + "\n  ".join(got))
            if "INTERNAL ERROR" in r.stdout or "Internal Compiler Error" in r.stdout:
                problems.append("an internal error:\n" + r.stdout)
            if now != sorted(left):
                problems.append("left in the working directory: %s" % now)
            print("%s: %s" % (name, "ok" if not problems else "FAILED"))
            for p in problems:
                print("  " + p)
            bad = bad or bool(problems)
            for f in set(now) - before - set(left):
                os.remove(os.path.join(work, f))
            if cwd == "work":
                for f in set(now) - before:
                    if f in ("p", "ipa.lst", "ipa.report", "p.ipa"):
                        os.remove(os.path.join(work, f))
    finally:
        for m in mounted:
            subprocess.run(["umount", m], capture_output=True)
        shutil.rmtree(top, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
