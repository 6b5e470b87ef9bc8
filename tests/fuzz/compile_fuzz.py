#!/usr/bin/env python3
"""Mutation fuzzing of whole compiles.

  compile_fuzz.py YF90 [--seconds N] [--seed S] [--jobs J] [--timeout T]
                  [--memory-mb M] [--save DIR] [--reduce] [--max-rounds R]
                  [--known PATTERN ...] [--known-file FILE]

The seeds are the project's own Fortran: the programs of tests/programs and
the Fortran inputs of the end-to-end cases.  Each round takes one seed,
mutates it (lines dropped, doubled, swapped or taken from another seed;
tokens dropped, doubled or replaced by tokens of the seeds; characters
changed) and compiles the result with `yf90 -c`, and every other round with
`yf90 -O2 -c`, in a directory of its own, under a time limit and a limit on
memory.  A compile fails the run when it

  - writes "Internal Compiler Error" or "COMPILER INTERNAL ERROR",
  - ends by a signal, or with 251 (the compiler caught one),
  - ends with 255 without "Compilation failed",
  - reports a sanitizer error (ASan, UBSan, LeakSanitizer builds),
  - runs past the time limit.

Round i is made from the seed number and i alone, so a run with the same
seed makes the same programs in the same order however fast the machine
is (a longer run makes more of them).  A failure prints the round, the
command, what the compiler wrote and the mutated source; with --save the
source goes to DIR too, and with --reduce lines are taken away while the
same kind of failure remains, for a short reproducer.  The exit code is 1
when a compile failed, else 0.  A failure that matches a --known pattern
(a fault found before and still open, listed in compile_fuzz.known) is
counted in the summary and fails nothing."""
import argparse
import concurrent.futures
import glob
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)

# Tokens of Fortran text: names, numbers, strings, operators, punctuation.
TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|\d+(?:\.\d*)?(?:[eEdD][+-]?\d+)?|'[^'\n]*'|\"[^\"\n]*\""
                   r"|\.[A-Za-z]+\.|\*\*|//|==|/=|<=|>=|=>|::|\(/|/\)|[^\sA-Za-z0-9_]")
# Texts a mutation may put in, beside the tokens of the seeds.
EXTRA = ["0", "-1", "2147483647", "-2147483648", "1.0e38", "1.0d308", "0.0", "(", ")", ",", ":",
         "::", "=", "*", "**", "/", "//", "+", "-", "&", "%", ";", "'", '"', "(/", "/)", "=>",
         ".true.", ".not.", "kind=8", "len=*", "dimension(:)", "pointer", "target", "allocatable",
         "intent(in)", "optional", "save", "parameter", "end", "do", "if", "then", "else",
         "call", "return", "contains", "type", "interface", "module", "use", "select case",
         "where", "forall", "!hpf$ distribute", "!hpf$ align", "!hpf$ independent"]
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)"
                       r"|runtime error:")


def fortran_of_case(path):
    """The Fortran input files of an end-to-end case."""
    out = []
    name, body = None, []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("=== "):
                if name:
                    out.append((name, "".join(body)))
                word = line[4:].split()
                name = word[1] if len(word) == 2 and word[0] == "file" else None
                if name and not re.search(r"\.(f90|f|for|hpf)$", name, re.I):
                    name = None
                body = []
            elif name:
                body.append(line)
    if name:
        out.append((name, "".join(body)))
    return out


def load_seeds():
    seeds = []
    for path in sorted(glob.glob(os.path.join(TESTS, "programs", "*.f*"))):
        if re.search(r"\.(f90|f)$", path):
            with open(path, encoding="utf-8", errors="replace") as f:
                seeds.append((os.path.basename(path), f.read()))
    for path in sorted(glob.glob(os.path.join(TESTS, "e2e", "cases", "**", "*.case"),
                                 recursive=True)):
        for name, text in fortran_of_case(path):
            seeds.append((name, text))
    # Very large inputs only slow the rounds down; the file is compiled
    # under its last name component, a short one.
    out = []
    for n, t in seeds:
        base = os.path.basename(n)
        if len(base) > 40 or not re.fullmatch(r"[A-Za-z0-9_.-]+", base):
            base = "t" + os.path.splitext(base)[1].lower()
        if 0 < len(t) <= 20000:
            out.append((base, t))
    return out


def mutate(rng, text, seeds, tokens):
    lines = text.split("\n")
    for _ in range(rng.choice([1, 1, 1, 2, 2, 3, 5])):
        how = rng.randrange(10)
        if not lines:
            lines = [""]
        i = rng.randrange(len(lines))
        if how == 0:
            del lines[i]
        elif how == 1:
            lines.insert(i, lines[rng.randrange(len(lines))])
        elif how == 2:
            j = rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
        elif how == 3:
            other = rng.choice(seeds)[1].split("\n")
            lines.insert(i, rng.choice(other))
        else:
            line = lines[i]
            spans = [m.span() for m in TOKEN.finditer(line)]
            pick = rng.choice(tokens) if rng.random() < 0.8 else rng.choice(EXTRA)
            if how in (4, 5, 6) and spans:
                a, b = rng.choice(spans)
                line = line[:a] + pick + line[b:]
            elif how == 7 and spans:
                a, b = rng.choice(spans)
                line = line[:a] + line[b:] if rng.random() < 0.5 else line[:b] + " " + line[a:b] + line[b:]
            elif how == 8:
                at = rng.randrange(len(line) + 1)
                line = line[:at] + " " + pick + " " + line[at:]
            else:
                at = rng.randrange(len(line) + 1)
                ch = rng.choice("()*,:=+-/&!;'\"%.0123456789 \tax")
                line = line[:at] + ch + line[at + 1:] if rng.random() < 0.5 else line[:at] + ch + line[at:]
            lines[i] = line
    return "\n".join(lines)


def limit(memory_mb):
    def set_limits():
        if memory_mb > 0:
            size = memory_mb * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.setsid()
    return set_limits


def compile_once(yf90, work, name, text, flags, timeout, memory_mb):
    """Compiles text as NAME in the empty directory work; returns the kind of
    failure (None when the compile ended normally) and what it wrote."""
    for entry in os.listdir(work):
        path = os.path.join(work, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            os.unlink(path)
    tmp = os.path.join(work, "tmp")
    os.mkdir(tmp)
    with open(os.path.join(work, name), "w", encoding="utf-8", errors="replace") as f:
        f.write(text)
    env = {k: v for k, v in os.environ.items()
           if k not in ("KELPA", "BACKEND", "LIBDIR", "IPADIR", "TMP", "TMPDIR")}
    env["TMP"] = env["TMPDIR"] = tmp
    cmd = [yf90] + flags + [name]
    p = subprocess.Popen(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, preexec_fn=limit(memory_mb))
    try:
        out, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        # SIGTERM first: the compiler's handler then says in which phase it
        # was, which tells one hang from another.
        os.killpg(p.pid, signal.SIGTERM)
        try:
            out, _ = p.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            out, _ = p.communicate()
        return "hang", out.decode("utf-8", "replace")
    finally:
        try:
            os.killpg(p.pid, 9)  # anything the compile left running
        except OSError:
            pass
    text_out = out.decode("utf-8", "replace")
    rc = p.returncode
    if "Internal Compiler Error" in text_out or "COMPILER INTERNAL ERROR" in text_out:
        return "internal error", text_out
    if SANITIZER.search(text_out):
        return "sanitizer", text_out
    if rc < 0:
        return "signal %d" % -rc, text_out
    if rc == 251:
        return "signal caught", text_out
    if rc == 255 and "Compilation failed" not in text_out:
        return "exit 255", text_out
    return None, text_out


def signature(kind, out):
    """What tells one failure from another of the same kind."""
    for pat in (r"tq32\.exe: .*", r"Internal Compiler Error: .*", r"LINE \d+, FILE \S+", r"In [a-zA-Z ]+ phase",
                r"SUMMARY: \S+ \S+ .*", r"runtime error: .*"):
        m = re.search(pat, out)
        if m:
            text = re.sub(r"offset \d+", "offset N", m.group(0))
            return kind + ": " + re.sub(r"0x[0-9a-f]+|\d{3,}", "N", text)[:120]
    return kind


def reduce_source(yf90, work, name, text, flags, timeout, memory_mb, sig, budget=300):
    if sig.startswith("hang"):
        # Each try of a hang lasts the whole limit: a few tries, shorter.
        budget, timeout = 12, min(timeout, 10)
    lines = text.split("\n")
    chunk = max(1, len(lines) // 2)
    tries = 0
    while chunk >= 1 and tries < budget:
        i, changed = 0, False
        while i < len(lines) and tries < budget:
            cand = lines[:i] + lines[i + chunk:]
            tries += 1
            kind, out = compile_once(yf90, work, name, "\n".join(cand), flags, timeout, memory_mb)
            if kind and signature(kind, out) == sig:
                lines, changed = cand, True
            else:
                i += chunk
        if not changed:
            chunk //= 2
    return "\n".join(lines)


def round_input(seed, i, seeds, tokens):
    rng = random.Random("%d:%d" % (seed, i))
    name, text = seeds[rng.randrange(len(seeds))]
    flags = ["-c"] if i % 2 == 0 else ["-O2", "-c"]
    return name, mutate(rng, text, seeds, tokens), flags


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("yf90")
    ap.add_argument("--seconds", type=float, default=15)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=30)
    ap.add_argument("--memory-mb", type=int, default=2048,
                    help="address-space limit of each compile; 0 for none (sanitizer builds)")
    ap.add_argument("--save", help="directory for the sources of failed compiles")
    ap.add_argument("--reduce", action="store_true", help="shorten each new failure's source")
    ap.add_argument("--max-failures", type=int, default=20)
    ap.add_argument("--max-rounds", type=int, default=0,
                    help="stop after this many compiles even with time left (0: no bound), "
                         "so that a fast machine makes no programs that a slow one never sees")
    ap.add_argument("--known", action="append", default=[],
                    help="a pattern of a failure whose fault is known and still open: it is "
                         "counted and shown in the summary but does not fail the run")
    ap.add_argument("--known-file", help="a file of --known patterns, one a line (# comments)")
    args = ap.parse_args()
    yf90 = os.path.abspath(args.yf90)
    if args.known_file:
        with open(args.known_file) as f:
            args.known += [l.strip() for l in f if l.strip() and not l.lstrip().startswith("#")]
    seeds = load_seeds()
    tokens = sorted({t for _, text in seeds for t in TOKEN.findall(text)})
    if not seeds:
        print("no seeds found")
        return 1
    works = [tempfile.mkdtemp(prefix="yf90-cfuzz-") for _ in range(args.jobs)]
    deadline = time.monotonic() + args.seconds
    rounds, failures, seen = 0, 0, {}
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            free = list(works)
            running = {}
            i = 0
            while True:
                while (free and time.monotonic() < deadline and failures < args.max_failures
                       and (args.max_rounds == 0 or i < args.max_rounds)):
                    work = free.pop()
                    name, text, flags = round_input(args.seed, i, seeds, tokens)
                    fut = pool.submit(compile_once, yf90, work, name, text, flags, args.timeout,
                                      args.memory_mb)
                    running[fut] = (i, work, name, text, flags)
                    i += 1
                if not running:
                    break
                done, _ = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
                for fut in done:
                    n, work, name, text, flags = running.pop(fut)
                    rounds += 1
                    kind, out = fut.result()
                    if kind and any(re.search(k, out) for k in args.known):
                        sig = "known: " + signature(kind, out)
                        seen[sig] = seen.get(sig, 0) + 1
                        kind = None
                    if kind:
                        sig = signature(kind, out)
                        failures += 1
                        first = sig not in seen
                        seen.setdefault(sig, 0)
                        seen[sig] += 1
                        print("=" * 72)
                        print("round %d (seed %d): %s" % (n, args.seed, sig))
                        print("command: yf90 %s %s" % (" ".join(flags), name))
                        print("--- output (last 30 lines)")
                        print("\n".join(out.splitlines()[-30:]))
                        if first and args.reduce:
                            text = reduce_source(yf90, work, name, text, flags, args.timeout,
                                                 args.memory_mb, sig)
                            print("--- reduced source")
                        else:
                            print("--- source")
                        print(text)
                        if args.save:
                            os.makedirs(args.save, exist_ok=True)
                            base = "r%d-%s" % (n, name)
                            with open(os.path.join(args.save, base), "w") as f:
                                f.write(text)
                        sys.stdout.flush()
                    free.append(work)
    finally:
        for w in works:
            shutil.rmtree(w, ignore_errors=True)
    print("%d compiles of mutated programs (seed %d, %d seeds), %d failed"
          % (rounds, args.seed, len(seeds), failures))
    for sig, count in sorted(seen.items(), key=lambda kv: -kv[1]):
        print("  %4d  %s" % (count, sig))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
