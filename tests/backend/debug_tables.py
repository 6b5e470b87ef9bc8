#!/usr/bin/env python3
"""The debugging tables of the two code generators of level 0 against each
other: each program is compiled with -g -c through tq32.exe's own code
generator and through the LLVM path (the debug keyword tqllvm), and what
readelf decodes of the two objects must agree:

- the compile unit: its producer, language, name and directory;
- the subprograms: the same names and symbols, each with EBP as its frame
  base and a call-frame entry over its whole code;
- the line table: every line that has code in a procedure through the LLVM
  path has code in the same procedure through the templates (which may
  have more: the LLVM path drops code that no path reaches);
- each static variable named by a local symbol of the LLVM object is one
  of the template object too.

  debug_tables.py --yf90 PATH [--readelf PATH] SOURCE...

A SOURCE may be a directory: the programs its LIST file names, or else its
pNN_*.f90 and pNN_*.f; a directory that is absent is left out quietly.
Exits 77 (skip) when readelf is absent."""
import argparse
import collections
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

LLVM = "-qfedebug=tqllvm"


def readelf(tool, obj, what):
    return subprocess.run([tool, "--wide", what, obj], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          check=True).stdout.decode(errors="replace")


def value(text):
    # "(strp) (offset: 0x5): t1.f90", "(indirect string, offset: 0x5): t1.f90"
    # and "(string) t1.f90" are one value; some readelf name the form first.
    text = text.strip()
    m = re.match(r"\((?:addr|data\d|sec_offset|strp|string|udata|exprloc|flag_present)\) ?(.*)$", text)
    if m:
        text = m.group(1)
    m = re.match(r"\((?:indirect string, )?offset: (?:0x[0-9a-f]+|0)\): (.*)$", text)
    return m.group(1) if m else text


def tables(tool, obj):
    dies = []
    for line in readelf(tool, obj, "--debug-dump=info").splitlines():
        m = re.search(r"Abbrev Number: \d+ \((DW_TAG_\w+)\)", line)
        if m:
            dies.append({"tag": m.group(1)})
            continue
        m = re.match(r"\s*<[0-9a-f]+>\s+(DW_AT_\w+)\s*:(.*)$", line)
        if m and dies:
            dies[-1][m.group(1)] = value(m.group(2))
    cu = [d for d in dies if d["tag"] == "DW_TAG_compile_unit"]
    subs = [d for d in dies if d["tag"] == "DW_TAG_subprogram"]
    # A subprogram is known by its name, its symbol less the ".N" that the
    # LLVM path adds to a second local symbol of one name, and which of
    # that pair it is.
    ranges, seen = [], collections.Counter()
    for d in sorted(subs, key=lambda d: int(d.get("DW_AT_low_pc", "0"), 16)):
        d["DW_AT_linkage_name"] = re.sub(r"\.\d+$", "", d.get("DW_AT_linkage_name", ""))
        lo = int(d.get("DW_AT_low_pc", "0"), 16)
        key = (d.get("DW_AT_name"), d["DW_AT_linkage_name"])
        seen[key] += 1
        ranges.append((lo, lo + int(d.get("DW_AT_high_pc", "0"), 16), key + (seen[key],)))
    lines = {}
    for line in readelf(tool, obj, "--debug-dump=decodedline").splitlines():
        m = re.match(r"\S+\s+(\d+)\s+(0x[0-9a-f]+|0)\s", line)
        if not m or m.group(1) == "0":
            continue
        at = int(m.group(2), 16)
        for lo, hi, name in ranges:
            if lo <= at < hi:
                lines.setdefault(name, set()).add(int(m.group(1)))
    fdes = []
    for line in readelf(tool, obj, "--debug-dump=frames").splitlines():
        m = re.search(r"FDE cie=\w+ pc=([0-9a-f]+)\.\.([0-9a-f]+)", line)
        if m:
            fdes.append((int(m.group(1), 16), int(m.group(2), 16)))
    statics = collections.Counter()
    for line in readelf(tool, obj, "--syms").splitlines():
        f = line.split()
        if len(f) >= 8 and f[3] == "OBJECT" and f[4] == "LOCAL" and not f[7].startswith("."):
            # One name for each variable of that name, whatever the suffix
            # ".1", ".2" that makes it unique in the object.
            statics[re.sub(r"\.\d+$", "", f[7])] += 1
    return cu, subs, ranges, lines, fdes, statics


def check(yf90, tool, src):
    work = tempfile.mkdtemp(prefix="yf90-dbg-")
    try:
        shutil.copy(src, work)
        objs = {}
        for tag, flags in (("t", []), ("l", [LLVM])):
            obj = os.path.join(work, tag + ".o")
            c = subprocess.run([yf90, "-g", "-c"] + flags + [os.path.basename(src), "-o", obj], cwd=work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if c.returncode != 0 or not os.path.exists(obj):
                objs[tag] = None
            else:
                objs[tag] = tables(tool, obj)
        if objs["t"] is None or objs["l"] is None:
            return "neither" if objs["t"] is objs["l"] else "only one path compiles it"
        t, l = objs["t"], objs["l"]
        why = []
        keys = ("DW_AT_producer", "DW_AT_language", "DW_AT_name", "DW_AT_comp_dir")
        cu = lambda x: [tuple(d.get(k) for k in keys) for d in x[0]]
        if cu(t) != cu(l):
            why.append("compile unit %s against %s" % (cu(t), cu(l)))
        sub = lambda x: sorted(tuple(d.get(k, "") for k in ("DW_AT_name", "DW_AT_linkage_name", "DW_AT_frame_base",
                                                               "DW_AT_external")) for d in x[1])
        if sub(t) != sub(l):
            why.append("subprograms %s against %s" % (sub(t), sub(l)))
        for lo, hi, name in t[2]:
            if not any(a <= lo and hi <= b for a, b in t[4]):
                why.append("no call-frame entry over %s" % name[1])
        for name, ls in l[3].items():
            missing = ls - t[3].get(name, set())
            if missing:
                why.append("%s: no code of lines %s" % (name[1], sorted(missing)))
        if l[5] - t[5]:
            why.append("static variables without a symbol: %s" % sorted((l[5] - t[5]).elements()))
        return "; ".join(why) or None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("--readelf", default="readelf")
    ap.add_argument("sources", nargs="+")
    a = ap.parse_args()
    tool = shutil.which(a.readelf)
    if not tool:
        print("readelf is absent: skipped")
        return 77
    srcs = []
    for s in a.sources:
        if os.path.isfile(os.path.join(s, "LIST")):
            srcs += [os.path.join(s, n.strip()) for n in open(os.path.join(s, "LIST")) if n.strip()]
        elif os.path.isdir(s):
            srcs += sorted(glob.glob(os.path.join(s, "p[0-9]*_*.f90")) + glob.glob(os.path.join(s, "p[0-9]*_*.f")))
        elif os.path.exists(s):
            srcs.append(s)
    bad = neither = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as ex:
        for src, why in zip(srcs, ex.map(lambda s: check(a.yf90, tool, s), srcs)):
            if why == "neither":
                neither += 1
            elif why:
                bad += 1
                print("%s: %s" % (os.path.basename(src), why))
    print("%d programs (%d that neither path compiles), %d with different debugging tables" %
          (len(srcs), neither, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
