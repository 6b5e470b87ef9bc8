#!/usr/bin/env python3
"""The IPA file of the walk_dump end-to-end case, byte by byte.

Compiles the case's p.f90 with IPADIR set, -qipa=low and -qastidump(ipa),
checks that the IPA file begins with its header text, compares its table
part (from the header's table offset to the end) as a hex dump with the
golden file beside this script, and reads the file back and writes its
tables again, which must give the same bytes.

Usage: ipa_tables_golden.py YF90 IPAFILE_FUZZ [--update]
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASE = os.path.join(HERE, "..", "e2e", "cases", "ipa", "walk_dump.case")
GOLDEN = os.path.join(HERE, "walk_dump.tables.hex")


def fixture():
    lines, inside = [], False
    with open(CASE) as f:
        for line in f:
            if line.startswith("=== "):
                inside = line.strip() == "=== file p.f90"
                continue
            if inside:
                lines.append(line)
    return "".join(lines)


def hexdump(data):
    out = []
    for i in range(0, len(data), 16):
        out.append("%06x %s\n" % (i, " ".join("%02x" % b for b in data[i:i + 16])))
    return "".join(out)


def main():
    yf90, rewriter = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    update = "--update" in sys.argv[3:]
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "p.f90"), "w") as f:
            f.write(fixture())
        os.mkdir(os.path.join(work, "d"))
        env = dict(os.environ, IPADIR="d")
        run = subprocess.run([yf90, "-c", "-qipa=low", "-qastidump(ipa)", "p.f90"], cwd=work, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            sys.exit("yf90 failed (%d):\n%s" % (run.returncode, run.stdout))
        path = os.path.join(work, "d", "p.ipa")
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(b"ZRQ IPA V1 R1\0"):
            sys.exit("d/p.ipa does not begin with its header text")
        table, units = struct.unpack_from("<II", data, 256)
        if units != 4:
            sys.exit("d/p.ipa holds %d HIL units, not 4" % units)
        text = hexdump(data[table:])
        if update:
            with open(GOLDEN, "w") as f:
                f.write(text)
        with open(GOLDEN) as f:
            want = f.read()
        if text != want:
            sys.exit("the table part of d/p.ipa differs from %s" % GOLDEN)
        again = os.path.join(work, "again.ipa")
        rc = subprocess.run([rewriter, "--rewrite", path, again]).returncode
        if rc != 0:
            sys.exit("reading d/p.ipa back failed (%d)" % rc)
        with open(again, "rb") as f:
            if f.read() != data:
                sys.exit("d/p.ipa read and written again differs")
    print("ok")


if __name__ == "__main__":
    main()
