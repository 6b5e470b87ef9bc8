#!/usr/bin/env python3
"""Every command-line option the README names is tried somewhere: by a
test (an end-to-end case's commands, the program suite's settings, a test
script) or by the README's own example (`make run`).  Prints the options
that nothing tries and fails when there is one.

Usage: readme_options.py SOURCE_DIR
"""
import os
import re
import sys

# Options in code spans: -q keywords with their sub-options, and letters.
OPTION = re.compile(r"(?<![\w/.-])(-(?:q[a-z0-9]+(?:=[^\s`]+)?|[A-Za-z#][A-Za-z0-9]*))")
# Placeholders the README writes in place of a value: the option's text up
# to the placeholder is what must be tried.
PLACEHOLDER = re.compile(r"(dir|n|N|sev|a:b)$")


def readme_options(text):
    found = set()
    for span in re.findall(r"`([^`]+)`", text):
        if span.startswith("ulimit"):
            continue
        for m in OPTION.finditer(span):
            found.add(m.group(1))
    return found


def pattern(option):
    """What a command must hold for the option to count as tried: the
    option itself, or its text up to a placeholder followed by a value."""
    if option.startswith("-q") and "=" in option and PLACEHOLDER.search(option.partition("=")[2]):
        key, _, value = option.partition("=")
        return re.compile(r"(?<![\w-])" + re.escape(key + "=" + PLACEHOLDER.sub("", value)))
    if len(option) > 2 and option[1] in "IM" and option[2:] == "dir":
        return re.compile(r"(?<![\w-])" + re.escape(option[:2]) + r"\S")
    if option in ("-I", "-M"):
        return re.compile(r"(?<![\w-])" + re.escape(option))
    return re.compile(r"(?<![\w-])" + re.escape(option) + r"(?![\w])")


def tried_texts(root):
    texts = []
    for top in ("tests", "Makefile"):
        path = os.path.join(root, top)
        files = [path] if os.path.isfile(path) else [
            os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs]
        for f in files:
            if not re.search(r"(\.case|\.py|\.txt|\.sh|Makefile)$", f):
                continue
            with open(f, encoding="utf-8", errors="replace") as fh:
                for line in fh:
                    # Commands only: case commands, test flags, argument lists.
                    if re.search(r"^cmd:|--flag|yf90|\"-|'-|add_test|FLAGS", line):
                        texts.append(line)
    return texts


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        options = readme_options(f.read())
    texts = tried_texts(root)
    missing = []
    for option in sorted(options):
        p = pattern(option)
        if not any(p.search(t) for t in texts):
            missing.append(option)
    for option in missing:
        print("not tried by any test: " + option)
    print("%d options named, %d not tried" % (len(options), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
