"""What the fuzzers of generated programs share: building a program with a
compiler and running it, comparing two outputs word by word, judging each
setting's output against the reference, and running many seeds in
parallel with every program that differs kept beside its outputs."""
import concurrent.futures
import os
import re
import subprocess
import time

from internal_check import internal_check

NUM = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?$")


def run(cmd, cwd, timeout):
    """Exit code, standard output and error together, and seconds taken."""
    t0 = time.time()
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout,
                           stdin=subprocess.DEVNULL, errors="replace")
        return p.returncode, p.stdout + p.stderr, time.time() - t0
    except subprocess.TimeoutExpired:
        return -1, "(timed out)", time.time() - t0


def build_and_run(compiler, flags, d, exe, timeout=30):
    """The output of t.f90 in d built with the flags (or why there is
    none), and the run's seconds."""
    rc, msg, _ = run([compiler] + flags + ["t.f90", "-o", exe], d, 300)
    check = internal_check(msg)
    if check:
        return "(internal check: %s)\n" % check, 0.0
    if rc != 0 or not os.path.exists(os.path.join(d, exe)):
        return "(compile failed: rc %d)\n%s" % (rc, msg), 0.0
    rc, out, secs = run(["./" + exe], d, timeout)
    return out + ("(exit %d)\n" % rc if rc else ""), secs


def failed(out):
    """Whether an output says the build or the run failed."""
    return "(compile failed" in out or "(exit" in out or "(timed out)" in out


def same(a, b, tolerance):
    """The same words, numbers within `tolerance` relative (commas are
    separators, as in list-directed output)."""
    wa, wb = a.replace(",", " ").split(), b.replace(",", " ").split()
    if len(wa) != len(wb):
        return False
    for x, y in zip(wa, wb):
        if x == y:
            continue
        if NUM.match(x) and NUM.match(y):
            fx, fy = float(re.sub("[dD]", "e", x)), float(re.sub("[dD]", "e", y))
            if abs(fx - fy) <= tolerance * max(1.0, abs(fy)):
                continue
        return False
    return True


def judge(outs, ref_name, ref, tolerance, skip=()):
    """The problems of each setting's output against the reference:
    NAME:internal, NAME:compile, NAME:crash or NAME:wrong."""
    bad = []
    for name, out, _ in outs:
        if name == ref_name or name in skip:
            continue
        if "(internal check" in out:
            bad.append(name + ":internal")
        elif "(compile failed" in out:
            bad.append(name + ":compile")
        elif not same(out, ref, tolerance):
            bad.append(name + (":crash" if "(exit" in out or "(timed out)" in out else ":wrong"))
    return bad


def run_seeds(label, args, check):
    """Runs check(seed) -> (problems, source, outputs, notes) for the seeds
    of args (seed, count or seconds, jobs, failures) in parallel, keeps each
    program with a problem as LABEL<seed>.f90 with its outputs beside it,
    prints a line for it and a summary; 1 when one had a problem."""
    start = time.time()
    done = bad = noted = 0
    kinds = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as ex:
        pending = set()
        seed = args.seed

        def more():
            if args.count:
                return seed < args.seed + args.count
            return time.time() - start < args.seconds

        while pending or more():
            while more() and len(pending) < args.jobs * 2:
                pending.add(ex.submit(check, seed))
                seed += 1
            finished, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in finished:
                s, problems, src, outs, notes = fut.result()
                done += 1
                if notes:
                    noted += 1
                    print("seed %d: %s" % (s, ", ".join(notes)), flush=True)
                if not problems:
                    continue
                bad += 1
                for p in problems:
                    kinds[p.split("(")[0]] = kinds.get(p.split("(")[0], 0) + 1
                os.makedirs(args.failures, exist_ok=True)
                path = os.path.abspath(os.path.join(args.failures, "%s%d.f90" % (label, s)))
                with open(path, "w") as f:
                    f.write(src)
                with open(path[:-4] + ".out", "w") as f:
                    for name, o, secs in outs:
                        f.write("=== %s (%.2fs)\n%s" % (name, secs, o))
                print("seed %d: %s; saved in %s" % (s, ", ".join(problems), path), flush=True)
    print("%s: %d programs from seed %d, %d with a difference%s%s" %
          (label, done, args.seed, bad,
           "" if not kinds else " (" + ", ".join("%s %d" % kv for kv in sorted(kinds.items())) + ")",
           "; %d with a note" % noted if noted else ""))
    return 1 if bad else 0
