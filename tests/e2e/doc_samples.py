#!/usr/bin/env python3
"""The samples of a documentation page still hold: each fenced block whose
first line is "$ COMMAND" is run (with sh, in a scratch directory holding
the page's Fortran sources, the compiler's directory first on PATH), and
the block's other lines must appear in the command's standard output in
their order; a line "..." stands for any lines.  Blanks at line ends do
not count.  The sources are the pages' ```fortran blocks, each under a
line that names it ("`NAME.f90`:").

The stage blocks of the pages are checked too: in an item "- **Entry**:",
each function named as "`NAME` (`FILE`" or "`NAME` of `FILE`" must be
defined or called in that file (a path from the source tree's root); in
an item "- **Dump**:", each command "`yf90 ...`" must end with 0, run one
after the other in one scratch directory holding the sources, and each
file the item names that the commands make (sum.*, ipa.*, prof.out)
must be there afterwards.

Usage: doc_samples.py --yf90 PATH PAGE...
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w*)\s*$")
NAMED = re.compile(r"`([\w.]+\.f(?:90)?)`:\s*$")


def blocks(text):
    """(language, the line before the block, its lines) of each fenced
    block."""
    out = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        j = i + 1
        while j < len(lines) and not FENCE.match(lines[j]):
            j += 1
        before = next((l for l in reversed(lines[:i]) if l.strip()), "")
        out.append((m.group(1), before, lines[i + 1:j]))
        i = j + 1
    return out


def in_order(wanted, output):
    """The first line of wanted not found after the lines before it, or
    None when all appear in order."""
    got = [l.rstrip() for l in output.splitlines()]
    at = 0
    for line in wanted:
        if line.strip() == "...":
            continue
        line = line.rstrip()
        while at < len(got) and got[at] != line:
            at += 1
        if at == len(got):
            return line
        at += 1
    return None


ITEM = re.compile(r"^- \*\*(Entry|Dump)\*\*: ")
SPAN = re.compile(r"`([^`]+)`")
MADE = re.compile(r"^(sum[\w.]*|ipa\.\w+|prof\.out)$")


def items(text):
    """(kind, text with its lines joined) of each "- **Entry**:" and "- **Dump**:"
    list item."""
    out = []
    lines = text.splitlines()
    for i, line in enumerate(lines):
        m = ITEM.match(line)
        if not m:
            continue
        body = [line]
        for more in lines[i + 1:]:
            if not more.startswith("  ") or ITEM.match(more.strip()):
                break
            body.append(more.strip())
        out.append((m.group(1), " ".join(body)))
    return out


def check_entry(root, page, text):
    failed = 0
    for name, path in re.findall(r"`(\w+)` (?:\(|of )`([\w/.]+)`", text):
        full = os.path.join(root, path)
        try:
            with open(full, encoding="utf-8", errors="replace") as f:
                ok = re.search(r"\b" + re.escape(name) + r"\s*\(", f.read()) is not None
        except OSError:
            ok = False
        if not ok:
            failed += 1
            print(f"{page}: entry {name} is not in {path}")
    return failed


def check_dump(page, text, sources, env):
    commands = [c for c in SPAN.findall(text) if c.startswith("yf90 ")]
    made = [c for c in SPAN.findall(text) if MADE.match(c) and c not in sources]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="yf90-doc-") as work:
        for name, body in sources.items():
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(body)
        for command in commands:
            r = subprocess.run(["sh", "-c", command], cwd=work, env=env, capture_output=True,
                               text=True, errors="replace", timeout=120)
            if r.returncode != 0:
                failed += 1
                print(f"{page}: '{command}' exited with {r.returncode}\n{r.stdout[-1000:]}{r.stderr[-1000:]}")
        for name in made:
            if not os.path.exists(os.path.join(work, name)):
                failed += 1
                print(f"{page}: {name} not made by {commands}")
    return failed, len(commands)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("pages", nargs="+")
    args = ap.parse_args()
    env = dict(os.environ)
    env["PATH"] = os.path.dirname(os.path.abspath(args.yf90)) + os.pathsep + env.get("PATH", "")
    for k in ("LIBDIR", "KELPA", "BACKEND", "IPADIR", "TMP", "TMPDIR"):
        env.pop(k, None)
    failed = 0
    ran = 0
    texts = {}
    for page in args.pages:
        with open(page, encoding="utf-8") as f:
            texts[page] = f.read()
    sources = {}
    for page, text in texts.items():
        for lang, before, lines in blocks(text):
            m = NAMED.search(before)
            if lang == "fortran" and m:
                sources[m.group(1)] = "\n".join(lines) + "\n"
    for page, text in texts.items():
        found = blocks(text)
        root = os.path.dirname(os.path.dirname(os.path.abspath(page)))
        for kind, item in items(text):
            if kind == "Entry":
                failed += check_entry(root, page, item)
            else:
                f, n = check_dump(page, item, sources, env)
                failed += f
                ran += n
        for lang, before, lines in found:
            if not lines or not lines[0].startswith("$ "):
                continue
            command = lines[0][2:]
            with tempfile.TemporaryDirectory(prefix="yf90-doc-") as work:
                for name, text in sources.items():
                    with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                        f.write(text)
                r = subprocess.run(["sh", "-c", command], cwd=work, env=env, capture_output=True,
                                   text=True, errors="replace", timeout=120)
            ran += 1
            missing = in_order(lines[1:], r.stdout)
            if r.returncode != 0 or missing is not None:
                failed += 1
                print(f"{page}: '{command}' exited with {r.returncode}"
                      + ("" if missing is None else f"; not found in order: {missing!r}"))
                print(r.stdout[-2000:] + r.stderr[-2000:])
    print(f"{ran} commands, {failed} failed")
    return 1 if failed or not ran else 0


if __name__ == "__main__":
    sys.exit(main())
