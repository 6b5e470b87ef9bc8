#!/usr/bin/env python3
"""The two code generators of level 0 as oracles of each other: every
program is compiled by yf90 at the default level twice, once through
tq32.exe's own code generator and once through the LLVM path (the debug
keyword tqllvm), and both programs are run; their exit codes and outputs
must be equal.  The streams are checked by the same reader before either
path translates them.

  diff_paths.py --yf90 PATH [--programs DIR] [--e2e DIR] [--corpus DIR]

--programs: the pNN_*.f90 and pNN_*.f of the program suite (with NAME.in as
standard input where there is one); --e2e: the single-source program cases
(*.case whose commands are "yf90 SRC -o EXE" and "./EXE"); --corpus: a
directory of programs listed in its LIST file, skipped quietly when the
directory is absent.  A program that neither path compiles is left out; one
that only one path compiles is a difference.  --known names programs whose
behaviour is undefined, which may differ."""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

LLVM = "-qfedebug=tqllvm"


def run_one(yf90, job):
    name, files, main, cmd_extra, stdin = job
    work = tempfile.mkdtemp(prefix="yf90-diff-")
    try:
        for fname, text in files.items():
            path = os.path.join(work, fname)
            if isinstance(text, bytes):
                open(path, "wb").write(text)
            else:
                open(path, "w").write(text)
        results = []
        for tag, flags in (("t", []), ("l", [LLVM])):
            exe = "prog_" + tag
            c = subprocess.run([yf90] + flags + cmd_extra + [main, "-o", exe], cwd=work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if c.returncode != 0 or not os.path.exists(os.path.join(work, exe)):
                results.append(("no program", c.returncode))
                continue
            try:
                r = subprocess.run(["./" + exe], cwd=work, input=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=20)
                results.append((r.stdout, r.returncode))
            except subprocess.TimeoutExpired:
                results.append(("timeout", None))
        if results[0] == results[1]:
            return name, None, results[0][0] == "no program"
        def show(x):
            out, rc = x
            text = out.decode(errors="replace") if isinstance(out, bytes) else out
            return "exit %s:\n%s" % (rc, text[-800:])
        return name, "templates: %s\nLLVM: %s" % (show(results[0]), show(results[1])), False
    finally:
        shutil.rmtree(work, ignore_errors=True)


def program_jobs(d):
    jobs = []
    for f in sorted(os.listdir(d)):
        if not f.startswith("p") or not (f.endswith(".f90") or f.endswith(".f")):
            continue
        base = os.path.splitext(f)[0]
        if not os.path.exists(os.path.join(d, base + ".expected")):
            continue
        stdin = b""
        if os.path.exists(os.path.join(d, base + ".in")):
            stdin = open(os.path.join(d, base + ".in"), "rb").read()
        jobs.append(("programs/" + f, {f: open(os.path.join(d, f), "rb").read()}, f, [], stdin))
    return jobs


def e2e_jobs(d):
    jobs = []
    for f in sorted(os.listdir(d)):
        if not f.endswith(".case"):
            continue
        cmds, files, cur, env = [], {}, None, False
        for line in open(os.path.join(d, f)):
            if line.startswith("=== "):
                words = line.split()
                cur = words[2] if len(words) == 3 and words[1] == "file" else None
                if cur is not None:
                    files[cur] = ""
                continue
            if cur is not None:
                files[cur] += line
            elif line.startswith("cmd:"):
                cmds.append(line[4:].split())
            elif line.startswith("env:"):
                env = True
        if env or len(cmds) != 2 or len(files) != 1:
            continue
        c, r = cmds
        if c[0] != "yf90" or len(c) != 4 or c[2] != "-o" or r != ["./" + c[3]] or c[1] not in files:
            continue
        jobs.append(("e2e/" + f, files, c[1], [], b""))
    return jobs


def corpus_jobs(d):
    listing = os.path.join(d, "LIST")
    if not os.path.isfile(listing):
        return []
    jobs = []
    for line in open(listing):
        rel = line.strip()
        if not rel:
            continue
        path = os.path.join(d, rel)
        jobs.append(("corpus/" + rel, {os.path.basename(rel): open(path, "rb").read()},
                     os.path.basename(rel), [], b""))
    return jobs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("--programs")
    ap.add_argument("--e2e")
    ap.add_argument("--corpus")
    ap.add_argument("--known", help="a file of programs that may differ (undefined behaviour)")
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    yf90 = os.path.abspath(a.yf90)
    jobs = []
    if a.programs:
        jobs += program_jobs(a.programs)
    if a.e2e:
        jobs += e2e_jobs(a.e2e)
    if a.corpus and os.path.isdir(a.corpus):
        jobs += corpus_jobs(a.corpus)
    known = set()
    if a.known:
        for line in open(a.known):
            if line.strip() and not line.startswith("#"):
                known.add(line.split()[0])
    bad, skipped = [], 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for name, diff, skip in pool.map(lambda j: run_one(yf90, j), jobs):
            skipped += skip
            if diff and name not in known:
                bad.append((name, diff))
    for name, diff in bad:
        print("== %s differs\n%s" % (name, diff))
    print("%d programs, %d compiled by neither path, %d differ" % (len(jobs), skipped, len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
