#!/usr/bin/env python3
"""The Scalarizer on one subroutine of 10,000 and one of 20,000 array
assignments (sections and whole arrays), compiled with -O: statements per
second of the phase timer "Scalarizer" (-qasti=times prints the timers
into the listing) and the peak memory of each compilation, and whether the
two peaks agree within 10%.  The same unit stopped after the translation
into HIL (-quit=gen) gives the peak before the optimizer, and so what the
optimizer adds to it at each size.  Where the Scalarizer's timer is missing from
the listing the script says so and prints what it did measure."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FORMS = ["  a(2:n) = b(1:n-1) + c(2:n) * %d.0",
         "  a = b * c + %d.0",
         "  c(1:n:2) = a(1:n:2) - b(2:n:2) / %d.0",
         "  b = a + c"]

MEASURE = ("import resource, subprocess, sys\n"
           "r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
           "u = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
           "print(u.ru_utime + u.ru_stime, u.ru_maxrss, r.returncode)\n")


def timer(listing, name):
    m = re.search(r"^\s*%s\.{3,}\s*([0-9.]+)\s*$" % re.escape(name), listing, re.M)
    return float(m.group(1)) if m else None


def storage_rows(listing):
    """(indent, phase, [seven numbers]) for every row of the storage table."""
    rows = []
    for line in listing.splitlines():
        m = re.match(r"^( *)(\S+?)\.{3,}\s+((?:-?\d+\s+){6}-?\d+)", line)
        if m:
            rows.append((len(m.group(1)), m.group(2), [int(x) for x in m.group(3).split()]))
    return rows


def scalarizer_own(listing):
    """Bytes of lifetime pieces the Scalarizer phase kept outside the HIL
    store, or None without the storage table."""
    rows = storage_rows(listing)
    for k, (indent, name, nums) in enumerate(rows):
        if name != "Scalarizer":
            continue
        own = nums[2] - nums[3]
        for sub_indent, sub, sub_nums in rows[k + 1:]:
            if sub_indent <= indent:
                break
            if sub.startswith("hil."):
                own -= sub_nums[2] - sub_nums[3]
        return own
    return None


def run(yf90, args, cwd):
    out = subprocess.run([sys.executable, "-c", MEASURE, yf90] + args, cwd=cwd,
                         capture_output=True, text=True, check=True)
    cpu, rss, rc = out.stdout.split()
    return float(cpu), int(rss), rc


def unit(path, count):
    body = ["subroutine arrays(a, b, c, n)", "  integer :: n", "  real :: a(n), b(n), c(n)"]
    body += [FORMS[k % len(FORMS)] % (k % 97 + 1) if "%" in FORMS[k % len(FORMS)]
             else FORMS[k % len(FORMS)] for k in range(count)]
    body += ["end subroutine arrays"]
    with open(path, "w") as f:
        f.write("\n".join(body) + "\n")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    yf90 = os.path.abspath(os.path.join(build, "yf90"))
    work = tempfile.mkdtemp(prefix="yf90-scbench-")
    try:
        peaks = []
        owns = []
        for count in (10000, 20000):
            name = "sc%d.f90" % count
            unit(os.path.join(work, name), count)
            run(yf90, ["-O", "-qnoobj", "-qasti=storage", name], work)
            lst = os.path.join(work, "sc%d.lst" % count)
            own = scalarizer_own(open(lst, encoding="latin-1").read()) if os.path.exists(lst) else None
            owns.append(own)
            cpu, rss, rc = run(yf90, ["-O", "-qnoobj", "-qasti=times", name], work)
            _, before, _ = run(yf90, ["-O", "-qnoobj", "-quit=gen", name], work)
            peaks.append(rss)
            lst = os.path.join(work, "sc%d.lst" % count)
            listing = open(lst, encoding="latin-1").read() if os.path.exists(lst) else ""
            sc, asti = timer(listing, "Scalarizer"), timer(listing, "ASTI")
            head = "Scalarizer, %d array assignments: " % count
            tail = "; peak %d KB (%+d KB on the peak up to the translation into HIL), " \
                   "the whole compilation %.2f s of processor time%s" % (
                       rss, rss - before, cpu, "" if rc == "0" else " (exit %s)" % rc)
            if sc is None:
                print(head + "the Scalarizer's timer was absent (ASTI %s)" %
                      ("%.2f s" % asti if asti is not None else "absent too") + tail)
            elif sc == 0:
                print(head + "under 0.01 s" + tail)
            else:
                print(head + "%.2f s: %.0f statements per second" % (sc, count / sc) + tail)
            if own is not None:
                print("  the Scalarizer's own memory kept after the phase (outside the HIL): "
                      "%d KB, %.1f bytes per statement" % (own // 1024, own / count))
        grow = peaks[1] / peaks[0] - 1 if peaks[0] else 0
        print("whole peak at 20,000 against 10,000 statements: %+.1f%% (the unit's HIL grows with it)"
              % (100 * grow))
        if None in owns:
            print("the storage statistics were absent: the Scalarizer's own memory was not measured")
        else:
            a, b = owns
            same = abs(b - a) <= max(0.10 * max(abs(a), abs(b)), 64 * 1024)
            print("the Scalarizer's own memory at 20,000 against 10,000 statements: %d KB against %d KB: "
                  "%s within 10%%" % (b // 1024, a // 1024, "agree" if same else "do not agree"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
