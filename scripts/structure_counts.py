#!/usr/bin/env python3
"""Counts that show whether the centre of the code grows: the members of Engine and
TFileScan, the task files that include engine/Engine.h, the product files that use
AppState, option look-ups by a literal name, and functions over 100 lines.

Usage: scripts/structure_counts.py [source dir]   (needs Universal Ctags)
"""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
PRODUCT = ["platform", "foundation", "jobs", "engine", "tasks", "controls", "app"]


def sources(dirs):
    for d in dirs:
        for base, _, names in os.walk(os.path.join(ROOT, d)):
            for n in sorted(names):
                if n.endswith((".h", ".cpp")):
                    yield os.path.join(base, n)


def ctags(files, extra):
    out = subprocess.run(["ctags", "--output-format=json", "--sort=no", "--languages=C++", "-f", "-"] + extra + list(files),
                         capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def class_members(cls):
    tags = ctags(sources(PRODUCT), ["--kinds-C++=+p-l", "--fields=+aKZ", "--extras=-q"])
    counts = {"functions": 0, "data": 0, "public functions": 0, "public data": 0}
    for t in tags:
        if t.get("scope") not in (cls, "kv::" + cls) or t.get("scopeKind") != "class":
            continue
        # One count per declaration: prototypes in the class, not their definitions.
        if t["kind"] == "prototype" or (t["kind"] == "function" and t["path"].endswith(".h")):
            key = "functions"
        elif t["kind"] == "member":
            key = "data"
        else:
            continue
        counts[key] += 1
        if t.get("access") == "public":
            counts["public " + key] += 1
    return counts


def long_functions(limit=100):
    tags = ctags(sources(PRODUCT), ["--kinds-C++=f", "--fields=+ne"])
    found = []
    for t in tags:
        if "end" in t and t["end"] - t["line"] + 1 > limit:
            found.append((t["end"] - t["line"] + 1, os.path.relpath(t["path"], ROOT), t["name"]))
    return sorted(found, reverse=True)


def files_matching(dirs, pattern):
    rx = re.compile(pattern)
    return [f for f in sources(dirs) if rx.search(open(f, encoding="utf-8", errors="replace").read())]


# The form the option-name test reads: an accessor with a literal option name.
LOOKUP = re.compile(r'(?:^|[^A-Za-z0-9_])(Checked|SetChecked|State|SetState|Text|SetText|Value|SetValue|Date|'
                    r'SetDate|Time|SetTime|EditValue|SetEditValue|ItemIndex|SetItemIndex|Opt|O)\("([A-Za-z_]\w*)"')


def string_lookups():
    n = 0
    for f in sources(["jobs", "engine", "tasks", "app", "controls"]):
        for line in open(f, encoding="utf-8", errors="replace"):
            n += len(LOOKUP.findall(line))
    return n


def main():
    engine = class_members("Engine")
    scan = class_members("TFileScan")
    longs = long_functions()
    print("Engine: %(functions)d functions (%(public functions)d public), %(data)d data members "
          "(%(public data)d public)" % engine)
    print("TFileScan: %(functions)d functions (%(public functions)d public), %(data)d data members "
          "(%(public data)d public)" % scan)
    print("tasks/ files including engine/Engine.h:", len(files_matching(["tasks"], r'#include "engine/Engine\.h"')))
    print("product files using AppState:", len(files_matching(PRODUCT, r"\bAppState\b")))
    print("option look-ups by a literal name:", string_lookups())
    print("functions over 100 lines:", len(longs))
    for length, path, name in longs:
        print("  %4d %s %s" % (length, path, name))


if __name__ == "__main__":
    main()
