#!/usr/bin/env python3
"""Run one end-to-end case of yf90 and compare what a user sees.

A case is one file NAME.case:

    # free comment lines
    cmd: yf90 -c p.f90          one or more commands, run in order, no shell;
    cmd: ./p                    the word yf90 is the compiler under test, the
                                word bnd386 our linker beside it, the word
                                hiltool the HIL test program (--hiltool), the
                                word zcdump the Z-code stream dump (--zcdump)
    env: NAME=VALUE             environment for the commands (repeatable);
                                $WORK in a value is the case's work directory
    rc: 0                       expected exit code of the last command
    options: trailing-blanks    ignore blanks at line ends in comparisons
    mask: REGEX                 extra pattern masked on both sides (repeatable)
    renumber: REGEX             each distinct text the pattern matches is
                                named by its order of first appearance, on
                                both sides (numbers that depend on where the
                                heap put things, whose links still count)
    === file p.f90              an input file, copied into the work directory
    ...
    === stdout                  expected standard output of the last command
    === stderr                  expected standard error of the last command
    === expect p.lst            expected contents of a file after the run
    === lines p.lst             lines that must appear in the file, in this
                                order (other lines may come between them)
    === absent p.obj            a file that must not exist after the run
    === empty tmp               a directory that must hold nothing after the run

Sections run to the next line that begins with "=== ".  Dates, times,
process ids and addresses are masked on both sides before comparing.

A line of an input file may name the messages that the compiler reports
at it, in a comment at its end:

    x = y +* 2   ! EXPECT: KRC3-153@8 (S) Syntax error: token ignored.
    call f(1)    ! EXPECT: KRC4-110 KRC4-111

Each message is its id; "@COLUMN" after the id names the column the
terminal shows after the line ('line 1.8'); text after the id (its
severity and words, as the terminal shows them, blanks between words
counting as one) must be the message's text.  The column and the text
may be left out, and then only the id is compared.  A line may name
several messages, one after the other.  In a fixed-form file the
comment stands past column 72, where the lexer reads nothing.  At a
standard language level a free-form line over 132 columns gets a
message of its own: there name the ids and columns only.  A comment on
a "!zrq*" directive line is read as part of the directive, so such a
directive's messages are compared in the whole output instead.

A case about a message names it this way, and its exit code in the rc
line; a case about a listing, a dump or the shape of the whole output
compares that output whole.

Once an input file holds such a line, the messages on the terminal
(lines '"FILE", line L.C  ID ...' in the output of any command) are
compared line by line with what the files name: each line must get the
messages it names (in any order) and a line that names none must get
none, and a message at a line of another input file of the case, one
that names no messages, fails the case too.  Messages without a line
(the closing "Compilation successful" or "failed", a driver's message)
are not compared this way; the exit code is the rc line's, and lines
that must stand on the terminal go in a section

    === stdout lines            lines that must appear in the standard
    === stderr lines            output or error of the last command, in
                                this order (other lines may come between)

With --update the case file is rewritten from the run: every stdout,
stderr and expect section that differs gets what the run produced, as it
was produced (not masked), and so does the rc line when the exit code
differs.  Sections that agree, the comments, commands and input files
stay as they are.  A section whose new text holds a line that begins
with "=== ", an expected file that was not written, an "absent" file
that exists, a "lines" section not found and messages that differ from
an EXPECT comment cannot be mended this way; they are reported and the
run fails.
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

MASKS = [
    (re.compile(r"0x[0-9a-fA-F]+"), "<ADDR>"),
    (re.compile(r"\b\d{1,2}:\d{2}:\d{2}(\.\d+)?\b"), "<TIME>"),
    (re.compile(r"\b\d{4}-\d{2}-\d{2}\b"), "<DATE>"),
    (re.compile(r"\b\d{2}/\d{2}/\d{2,4}\b"), "<DATE>"),
    (re.compile(r"\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun)[a-z]* +"
                r"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* +"
                r"\d{1,2}\b( +\d{4}\b)?"), "<DATE>"),
    (re.compile(r"\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* +"
                r"\d{1,2},? +\d{4}\b"), "<DATE>"),
    (re.compile(r"FKR4\d{4}"), "FKR4<PID>"),
]


def parse_case(path):
    case = {"cmds": [], "env": {}, "rc": None, "options": set(), "masks": [], "renumber": [],
            "files": [], "stdout": None, "stderr": None,
            "stdout_lines": None, "stderr_lines": None, "expect": [], "lines": [],
            "absent": [], "empty": []}
    section = None
    body = []

    def close():
        if section is None:
            return
        kind, arg = section
        text = "".join(body)
        if kind == "file":
            case["files"].append((arg, text))
        elif kind in ("stdout", "stderr") and arg == "lines":
            case[kind + "_lines"] = text
        elif kind in ("stdout", "stderr"):
            case[kind] = text
        elif kind == "expect":
            case["expect"].append((arg, text))
        elif kind == "lines":
            case["lines"].append((arg, text))
        elif kind == "absent":
            case["absent"].append(arg)
        elif kind == "empty":
            case["empty"].append(arg)
        else:
            raise SystemExit(f"{path}: unknown section '{kind}'")

    with open(path, encoding="utf-8", newline="") as f:
        lines = f.readlines()
    for line in lines:
        if line.startswith("=== "):
            close()
            words = line[4:].split(None, 1)
            section = (words[0], words[1].strip() if len(words) > 1 else None)
            body = []
            continue
        if section is not None:
            body.append(line)
            continue
        s = line.rstrip("\n")
        if not s.strip() or s.startswith("#"):
            continue
        key, _, value = s.partition(":")
        value = value.strip()
        if key == "cmd":
            case["cmds"].append(value)
        elif key == "env":
            name, _, val = value.partition("=")
            case["env"][name] = val
        elif key == "rc":
            case["rc"] = int(value)
        elif key == "options":
            case["options"].update(value.split())
        elif key == "mask":
            case["masks"].append(re.compile(value))
        elif key == "renumber":
            case["renumber"].append(re.compile(value))
        else:
            raise SystemExit(f"{path}: unknown line '{s}'")
    close()
    return case


EXPECT = re.compile(r"!\s*EXPECT:\s*(.*?)\s*$")
MESSAGE = re.compile(r'^"(?P<file>[^"]+)", line (?P<line>\d+)\.(?P<col>\d+)[ \t]+'
                     r'(?P<id>[A-Z]+\d+-\d+)\b[ \t]*(?P<text>.*?)[ \t]*$', re.M)
MESSAGE_ID = re.compile(r"(?:^|(?<=\s))(?P<id>[A-Z]+\d+-\d+)(?:@(?P<col>\d+))?(?=\s|$)")


def words(text):
    return " ".join(text.split())


def parse_expect(comment):
    """The messages an EXPECT comment names: a list of (id, column or None,
    text or None)."""
    items = []
    found = list(MESSAGE_ID.finditer(comment))
    for i, m in enumerate(found):
        end = found[i + 1].start() if i + 1 < len(found) else len(comment)
        text = words(comment[m.end():end])
        items.append((m.group("id"), int(m.group("col")) if m.group("col") else None, text or None))
    return items


def expected_messages(files):
    """{file name: {line: [(id, column, text)]}} for the input files that
    name their messages."""
    out = {}
    for name, text in files:
        lines = {}
        for number, line in enumerate(text.splitlines(), 1):
            m = EXPECT.search(line)
            if m:
                lines[number] = parse_expect(m.group(1))
        if lines:
            out[name] = lines
    return out


def show(item):
    ident, col, text = item
    return ident + ("" if col is None else "@%d" % col) + ("" if text is None else " " + text)


def matches(item, got):
    ident, col, text = item
    return ident == got[0] and (col is None or col == got[1]) and (text is None or text == got[2])


def same_messages(want, got):
    """True when the expected items and the reported messages pair off
    one to one; the items that name most are paired first."""
    left = list(got)
    for item in sorted(want, key=lambda i: (i[1] is None, i[2] is None)):
        for j, g in enumerate(left):
            if matches(item, g):
                del left[j]
                break
        else:
            return False
    return not left


def same_file(printed, name):
    printed = os.path.normpath(printed)
    name = os.path.normpath(name)
    return printed == name or printed.endswith(os.sep + name)


def check_messages(expected, output, names=()):
    """Compares the messages in output with those the input files name;
    True when every file agrees.  names are all the case's input files: a
    message at a line of one that names none is reported too."""
    ok = True
    if not expected:
        return ok
    reported = [m for m in MESSAGE.finditer(output)]
    for name in sorted(set(names) | set(expected)):
        lines = expected.get(name, {})
        actual = {}
        for m in reported:
            if same_file(m.group("file"), name):
                actual.setdefault(int(m.group("line")), []).append(
                    (m.group("id"), int(m.group("col")), words(m.group("text"))))
        for line in sorted(set(lines) | set(actual)):
            want = lines.get(line, [])
            got = actual.get(line, [])
            if not same_messages(want, got):
                ok = False
                print(f"--- {name}:{line}: expected messages {'; '.join(map(show, want)) or '(none)'}, "
                      f"reported {'; '.join(map(show, sorted(got))) or '(none)'}")
    return ok


def mask(text, extra, options, renumber=()):
    out = []
    names = [{} for _ in renumber]
    for line in text.splitlines():
        for rx, seen in zip(renumber, names):
            line = rx.sub(lambda m, seen=seen: "<N%d>" % seen.setdefault(m.group(0), len(seen) + 1), line)
        # A case's own masks go first too: a temporary name can hold text
        # that a general mask would take apart ("0xf" in a directory name).
        for rx in extra:
            line = rx.sub("<MASKED>", line)
        for rx, rep in MASKS:
            line = rx.sub(rep, line)
        for rx in extra:
            line = rx.sub("<MASKED>", line)
        if "trailing-blanks" in options:
            line = line.rstrip()
        out.append(line)
    return out


def compare(what, expected, actual, case):
    exp = mask(expected, case["masks"], case["options"], case["renumber"])
    act = mask(actual, case["masks"], case["options"], case["renumber"])
    if exp == act:
        return True
    print(f"--- {what} differs (expected / actual, after masking):")
    for d in difflib.unified_diff(exp, act, "expected", "actual", lineterm=""):
        print(d)
    return False


def contains_lines(what, expected, actual, case):
    """True when the lines of `expected` appear in `actual` in their order,
    after masking; other lines may lie between them."""
    exp = mask(expected, case["masks"], case["options"], case["renumber"])
    act = mask(actual, case["masks"], case["options"], case["renumber"])
    at = 0
    for i, line in enumerate(exp):
        while at < len(act) and act[at] != line:
            at += 1
        if at == len(act):
            print(f"--- {what}: line {i + 1} of the expected lines not found after the lines before it:")
            print("    " + line)
            return False
        at += 1
    return True


def section_body(text, last):
    """The lines of a section that holds text; a section that other lines
    follow ends with a newline (comparisons go by lines, so it adds none)."""
    if text and not text.endswith("\n") and not last:
        text += "\n"
    return text.splitlines(keepends=True)


def update_case(path, produced, rc):
    """Rewrites the sections named in produced ((kind, name) -> text) and
    the rc line (when rc is not None) of the case file; False when a new
    text cannot stand in a section."""
    for (kind, name), text in produced.items():
        if any(line.startswith("=== ") for line in text.splitlines()):
            what = kind if name is None else f"{kind} {name}"
            print(f"--- cannot update {what}: a line of it begins with '=== '")
            return False
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.readlines()
    out = []
    i = 0
    in_header = True
    while i < len(lines):
        line = lines[i]
        if line.startswith("=== "):
            in_header = False
            words = line[4:].split(None, 1)
            key = (words[0], words[1].strip() if len(words) > 1 else None)
            out.append(line)
            j = i + 1
            while j < len(lines) and not lines[j].startswith("=== "):
                j += 1
            if key in produced:
                out.extend(section_body(produced[key], j == len(lines)))
            else:
                out.extend(lines[i + 1:j])
            i = j
            continue
        if in_header and rc is not None and line.split(":", 1)[0] == "rc":
            end = "\r\n" if line.endswith("\r\n") else "\n" if line.endswith("\n") else ""
            line = f"rc: {rc}{end}"
        out.append(line)
        i += 1
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.writelines(out)
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--yf90", required=True)
    ap.add_argument("--hiltool", help="the HIL test program, run for the word hiltool")
    ap.add_argument("--zcdump", help="the Z-code stream dump, run for the word zcdump")
    ap.add_argument("case")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("--update", action="store_true",
                    help="rewrite the case's expected sections from what the run produced")
    args = ap.parse_args()

    case = parse_case(args.case)
    yf90 = os.path.abspath(args.yf90)
    bindir = os.path.dirname(yf90)
    work = tempfile.mkdtemp(prefix="yf90-e2e-")
    ok = True
    try:
        for name, text in case["files"]:
            dest = os.path.join(work, name)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            with open(dest, "w", encoding="utf-8", newline="") as f:
                f.write(text)
        env = dict(os.environ)
        env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
        for k in ("LIBDIR", "KELPA", "BACKEND", "IPADIR", "TMP", "TMPDIR"):
            env.pop(k, None)
        for k, v in case["env"].items():
            env[k] = v.replace("$WORK", work)
        res = None
        outputs = []  # every command's standard output and error, for the messages
        for cmd in case["cmds"]:
            argv = shlex.split(cmd)
            if argv and argv[0] == "yf90":
                argv[0] = yf90
            elif argv and argv[0] == "hiltool" and args.hiltool:
                argv[0] = os.path.abspath(args.hiltool)
            elif argv and argv[0] == "zcdump" and args.zcdump:
                argv[0] = os.path.abspath(args.zcdump)
            res = subprocess.run(argv, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=120)
            outputs.append(res.stdout.decode("utf-8", "replace"))
            outputs.append(res.stderr.decode("utf-8", "replace"))
        out = res.stdout.decode("utf-8", "replace") if res else ""
        err = res.stderr.decode("utf-8", "replace") if res else ""
        differing = {}  # (kind, name) -> what the run produced, for --update
        new_rc = None
        mendable = True
        if case["rc"] is not None and res is not None and res.returncode != case["rc"]:
            print(f"--- exit code: expected {case['rc']}, actual {res.returncode}")
            ok = False
            new_rc = res.returncode
        if case["stdout"] is not None and not compare("stdout", case["stdout"], out, case):
            ok = False
            differing[("stdout", None)] = out
        if case["stderr"] is not None and not compare("stderr", case["stderr"], err, case):
            ok = False
            differing[("stderr", None)] = err
        if not check_messages(expected_messages(case["files"]), "\n".join(outputs),
                              [name for name, _ in case["files"]]):
            ok = mendable = False
        for kind, text in (("stdout", out), ("stderr", err)):
            wanted = case[kind + "_lines"]
            if wanted is not None and not contains_lines(kind, wanted, text, case):
                ok = mendable = False
        def written(name):
            """The file's text after the run; None (and reported) when the
            run did not write it."""
            path = os.path.join(work, name)
            if not os.path.exists(path):
                print(f"--- file {name} was not written")
                return None
            with open(path, encoding="utf-8", errors="replace", newline="") as f:
                return f.read()

        for name, text in case["expect"]:
            actual = written(name)
            if actual is None:
                ok = mendable = False
            elif not compare(f"file {name}", text, actual, case):
                ok = False
                differing[("expect", name)] = actual
        for name, text in case["lines"]:
            actual = written(name)
            if actual is None or not contains_lines(f"file {name}", text, actual, case):
                ok = mendable = False
        for name in case["absent"]:
            if os.path.exists(os.path.join(work, name)):
                print(f"--- file {name} exists but must not")
                ok = mendable = False
        for name in case["empty"]:
            path = os.path.join(work, name)
            left = sorted(os.listdir(path)) if os.path.isdir(path) else None
            if left is None:
                print(f"--- directory {name} is missing")
                ok = mendable = False
            elif left:
                print(f"--- directory {name} is not empty: {' '.join(left)}")
                ok = mendable = False
        if args.update and (differing or new_rc is not None):
            if update_case(args.case, differing, new_rc):
                print(f"updated {args.case}")
                ok = mendable
        if not ok:
            print(f"stdout was:\n{out}\nstderr was:\n{err}")
    finally:
        if args.keep or os.environ.get("YF90_E2E_KEEP"):
            print(f"work directory kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
