#!/usr/bin/env python3
"""Prints the dependency graph of the compiler's directories, as their
#include lines give it, and fails on an upward edge or a cycle.

The layers, lowest first: support and runtime (the run-time library, whose
shared C code the compiler builds in as well), diag, lexer, parser, sema,
hil, then hilgen, opt and ipa (one layer), then zcode, then backend (the
code generator and the linker wrapper, which read Z-code), then driver.  A
file may include headers of its own directory, of the other directories of
its layer and of the layers below it; the includes among the directories
of one layer must not make a cycle.

The same rules hold for the libraries each directory's CMakeLists.txt
links (its target_link_libraries lines): a library names only libraries of
its own layer or of the layers below, with no cycle among them.  The build
then links every library whole with what it names alone
(tests/layering/alone_main.cpp), so that a call to a library it does not
name fails the build.

Usage: layercheck.py [SOURCE_DIR]
"""
import os
import re
import sys

LAYERS = [["support", "runtime"], ["diag"], ["lexer"], ["parser"], ["sema"], ["hil"],
          ["hilgen", "opt", "ipa"], ["zcode"], ["backend"], ["driver"]]
LEVEL = {d: i for i, layer in enumerate(LAYERS) for d in layer}
SOURCE = re.compile(r"\.(h|hpp|c|cpp|def|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')


def scan(root):
    """{(from_dir, to_dir): [file:line, ...]} for every include of a header
    of another compiler directory."""
    edges = {}
    for d in LEVEL:
        top = os.path.join(root, d)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target == d or target not in LEVEL:
                            continue
                        where = "%s:%d" % (os.path.relpath(path, root), number)
                        edges.setdefault((d, target), []).append(where)
    return edges


LINK = re.compile(r"target_link_libraries\(\s*([A-Za-z0-9_]+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?([^)]*)\)")


def scan_links(root):
    """{(from_dir, to_dir): ["dir/CMakeLists.txt"]} for every library of a
    compiler directory that another directory's library links."""
    edges = {}
    for d in LEVEL:
        path = os.path.join(root, d, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in LINK.finditer(text):
            if m.group(1) != d:
                continue
            for target in m.group(2).split():
                if target in LEVEL and target != d:
                    edges.setdefault((d, target), []).append(os.path.relpath(path, root))
    return edges


def check(title, edges):
    """Prints the graph of `edges`; True when it has an upward edge or a
    cycle."""
    graph = {}
    for (a, b) in edges:
        graph.setdefault(a, set()).add(b)
    print(title)
    for layer in LAYERS:
        for d in layer:
            below = sorted(graph.get(d, ()), key=lambda t: (LEVEL[t], t))
            print("  %-8s -> %s" % (d, " ".join(below) if below else "(none)"))
    failed = False
    for (a, b), where in sorted(edges.items()):
        if LEVEL[b] > LEVEL[a]:
            failed = True
            print("upward edge %s -> %s:" % (a, b))
            for w in where:
                print("    " + w)
    cycle = find_cycle(graph)
    if cycle:
        failed = True
        print("cycle: " + " -> ".join(cycle))
    return failed


def find_cycle(graph):
    """One cycle of the directed graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(graph):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    failed = check("Directory dependencies (from the #include lines):", scan(root))
    failed |= check("Library dependencies (from target_link_libraries):", scan_links(root))
    if failed:
        return 1
    print("No upward edge, no cycle.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
