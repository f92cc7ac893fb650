#!/usr/bin/env python3
"""Counts that show whether the centre of the code grows: the members of Engine,
TFileScan (the walk) and Copier (the copy of one file), the task files that include
engine/Engine.h, the product files that use AppState, option look-ups by a literal
name, and functions over 100 lines; then the
figures the structure work aims at, each beside its goal.

The figure of the test programs that pass as one shuffled process reads the results that
scripts/shuffled-tests.sh and scripts/shuffled-data-tests.sh (the database tests, with
servers of their own) left in the build folder (--run-shuffled runs both first).

Usage: scripts/structure_counts.py [--build-dir DIR] [--run-shuffled] [source dir]
(needs Universal Ctags; DIR defaults to build/ in the source folder)
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys

ARGS = argparse.ArgumentParser(description="Structure figures of the code base")
ARGS.add_argument("--build-dir", help="build folder whose shuffled test runs are read (default: build)")
ARGS.add_argument("--run-shuffled", action="store_true",
                  help="run scripts/shuffled-tests.sh and scripts/shuffled-data-tests.sh there first")
ARGS.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
OPTS = ARGS.parse_args()
ROOT = os.path.abspath(OPTS.root)
BUILD = os.path.abspath(OPTS.build_dir or os.path.join(ROOT, "build"))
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


def count_in(files, pattern):
    rx = re.compile(pattern)
    return sum(len(rx.findall(open(f, encoding="utf-8", errors="replace").read())) for f in files)


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
_includes = {}


def project_includes(path):
    """The project files a file includes: a path from the source root, or a name beside
    the file (the order the include check takes them in)."""
    if path not in _includes:
        found = []
        text = open(path, encoding="utf-8", errors="replace").read()
        for name in INCLUDE.findall(text):
            for candidate in (os.path.join(ROOT, name), os.path.join(os.path.dirname(path), name)):
                if os.path.isfile(candidate):
                    found.append(os.path.normpath(candidate))
                    break
        _includes[path] = found
    return _includes[path]


def reaches(path, header):
    """Whether the file's include closure holds the header."""
    target = os.path.normpath(os.path.join(ROOT, header))
    seen, todo = set(), [path]
    while todo:
        for inc in project_includes(todo.pop()):
            if inc == target:
                return True
            if inc not in seen:
                seen.add(inc)
                todo.append(inc)
    return False


def units_reaching(folder, header):
    return [f for f in sources([folder]) if f.endswith(".cpp") and reaches(f, header)]


# A copy path that reports a failure as a bool and a stored text (and code) that the engine
# reads back; a copy answers with a CopyOutcome instead.
COPY_ERROR_TEXT = r"\blastError(?:Code)?_\b|\bLastError(?:Code)?\(\)"
# One test of the job's error limit: the option read beside the counter. The catalogue,
# the defaults, the storage list and the forms name it too, and are no test.
LIMIT_CHECK = r'"MaxErrorsStop"'
LIMIT_EXEMPT = ("jobs/options/", "app/forms/")
# An error counter raised by hand instead of through ErrorCounters::Count (ErrorSize, the
# failed size, is not an error count).
HAND_COUNT = (r"(?:\+\+|--)[^;\n]*\bError(?:CountAll|Count|Sql|Html|Extern)\b|"
              r"\bError(?:CountAll|Count|Sql|Html|Extern)\s*(?:\+\+|--|[+-]=)")
COUNT_HOME = "jobs/state/ErrorCounters.h"
# An option read past the run's own accessors: the job session's model asked directly,
# through the run's session or a session variable (a value read off a looked-up option,
# or a lookup in the model).
SESSION_LOOKUP = (r"\bSession\(\)\s*\.\s*(?:Opt|Find|Model\(\)\s*\.\s*(?:Opt|Find))\(|"
                  r"\b\w*[sS]ession\s*\.\s*Opt\([^;]*?\)\s*\.\s*(?:Checked|State|Text|Value|Date|Time|ItemIndex|"
                  r"EditValue|TextIs)\(|"
                  r"\b\w*[sS]ession\s*\.\s*(?:Find|Model\(\)\s*\.\s*(?:Opt|Find))\(")
# A file's class or a pass mode as a bare number: declared as an int, compared with or
# set to a literal, or a number constant of its own.
VERDICT_INT = (r"\bint\s+(?:verdict|FileVerdict|decision|PassMode|passMode|ChkOptions)\b|\bint\s+kind\s*=|"
               r"std::optional<int>\s+FileStepVerdict\b|"
               r"\b(?:Run|RunStatus|PassRoots|PassWalk|PlanWalk|RootsOverlap|RemoveStaleCopies|WalkCleansRoot|"
               r"StartDeleteGuard|CommitInBatches|RootsOfPass|AddSourceSuffix|StatusText|PassTitle)\(int\b|"
               r"\b(?:verdict|FileVerdict|decision|note\.kind|PassMode|passMode)\s*(?:==|!=|<=|>=|<|>|=)\s*-?\d|"
               r"(?<![\w.])mode\s*(?:==|!=|<=|>=|<|>)\s*-?\d|\bkVerdict\w+\s*=|\bkNote\w+\s*=")
# A write of the copier wrapped by the engine to keep its failure, outside the one call
# that every write goes through; and a call of a copier write itself there (the writes are
# the copier's calls that answer a CopyOutcome).
NOTE_WRAP = r"\bwriteFailure_\.Note\("
WRITE_HOME = "engine/CopyWrite.cpp"
COPIER_HEADER = "engine/walk/Copier.h"
COPIER_WRITE_DECL = re.compile(r"\[\[nodiscard\]\]\s*CopyOutcome\s+(\w+)\s*\(")


def copier_write_calls():
    """Calls of the copier's writes in engine/ outside Engine::Write's file (and the
    copier's own files, which call them on themselves)."""
    header = os.path.join(ROOT, COPIER_HEADER)
    names = sorted(set(COPIER_WRITE_DECL.findall(open(header, encoding="utf-8").read()))) if os.path.exists(header) else []
    if not names:
        return 0
    rx = r"\b(?:Copier1|copier_|copier)\s*(?:\.|->)\s*(?:%s)\s*\(" % "|".join(names)
    files = [f for f in sources(["engine"]) if rel(f) != WRITE_HOME and not rel(f).startswith("engine/walk/")]
    return count_in(files, rx)


# The per-file state the engine may hold between files: a walked file, its record, its
# class or the comparison's verdict, or a pointer (into another frame's stack).
PER_FILE_TYPE = re.compile(r"\b(?:WalkedFile|FileContext|FindRecord|FileClass|Verdict)\b|\*\s*$")


def engine_file_members(tags):
    """Data members of Engine (and of RunContext, its base) that hold a file's state."""
    n = 0
    for t in tags:
        if t.get("scope") not in ("Engine", "kv::Engine", "RunContext", "kv::RunContext") or t["kind"] != "member":
            continue
        if PER_FILE_TYPE.search(t.get("typeref", "").split(":", 1)[-1]):
            n += 1
    return n


def steps_without_file(tags):
    """Prototypes of the per-file steps that are not handed their walked file."""
    return sum(1 for t in tags if t.get("scope") in ("Engine", "kv::Engine") and t["kind"] == "prototype" and
               t["name"] in ("DoCopyFile", "DoDelFile") and "WalkedFile" not in t.get("signature", ""))


def public_members(tags, scopes, types):
    """Public data members of the classes whose type is one of the types."""
    rx = re.compile(r"\b(?:%s)\b" % "|".join(types))
    return sum(1 for t in tags if t.get("scope") in scopes and t["kind"] == "member" and t.get("access") == "public"
               and rx.search(t.get("typeref", "")))


# A file counter raised, lowered, set or summed by hand instead of through its row
# (the counters are the fields the rows of FileCounts name).
COUNT_ROWS = "engine/FileCounts.cpp"
COUNT_HOMES = ("engine/FileCounts.cpp", "engine/Counters.h")


def counter_hand_uses():
    rows = os.path.join(ROOT, COUNT_ROWS)
    if not os.path.exists(rows):
        return 0
    text = open(rows, encoding="utf-8").read()
    fields = "|".join(sorted(set(re.findall(r"&FC::(\w+)", text))))
    tags = sorted({t for t in re.findall(r'Tag = "([^"]+)"|\.tag = "([^"]+)"', text) for t in t if t and len(t) > 1})
    if not fields:
        return 0
    path = r"(?:[\w.>()\-]+(?:\.|->))?"
    rx = re.compile(r"(?:\+\+|--)\s*%s(?:%s)\b|\b(?:%s)\s*(?:\+\+|--|[+\-]=|=(?!=))|\b(?:%s)\s*[+\-]\s*%s(?:%s)\b"
                    % (path, fields, fields, fields, path, fields))
    literal = re.compile(r'"(?:%s)"' % "|".join(re.escape(t) for t in tags)) if tags else None
    n = 0
    for f in sources(["engine", "tasks", "app", "jobs", "controls"]):
        if rel(f) in COUNT_HOMES:
            continue
        for line in open(f, encoding="utf-8", errors="replace"):
            code = line.split("//", 1)[0]
            n += len(rx.findall(code))
            if literal:
                n += len(literal.findall(code))
    return n


# A copy outcome made without saying what it came to: one that is "Ok" by default.
DEFAULT_OUTCOME = r"\bCopyOutcome\s*(?:\{\s*\}|\(\s*\))|\bCopyResult\s+result\s*=\s*CopyResult::Ok\b|" \
                  r"\bCopyOutcome\(\)\s*=\s*default"
# Global error channels, anywhere in the product or its tests: the last-error pair and its
# setters, the error list, the text of the last program start, the count and message of
# the last text edit. A failure travels as the value of the call that failed.
GLOBAL_ERROR = (r"\b(?:LastErrorCode|LastErrorText|LastErrList|SetLastError|ClearLastError|LastSysErrorText|"
                r"ShellExecErrorText|FileOpCount|FileOpMessage)\b|\bfoundation/LastError\.h\b")
# An integer code at a seam between the run's parts: a parameter of one of the seams
# declared as an int, a code of the program wait or a report event as a plain number.
SEAM_INT = (r"\b(?:BuildProtocol|SendProtocolMail|StatusReport|StatusReportOpen|RunDataPart|JobDatenRun|"
            r"LogCreate|MeldungInit)\s*\([^;{)]*\bint\b|"
            r"\bint\s+(?:RunProcessWait|DataPartPerFile)\s*\(|\benum\s+(?:RunWaitCode|DashEvent)\b|"
            r"std::function<void\(int\s+kind\b")
# The per-file step of the copy and delete passes.
# The program keywords spelled as a text of their own outside their catalogue, in the
# layers that read the catalogue (comments aside).
KEYWORD_HOME = "jobs/options/ProgramKeywords.h"
KEYWORD_ROW = re.compile(r'ProgramKeywordRow\{ProgramKeyword::\w+, "([^"]+)"')


def keyword_literals():
    home = os.path.join(ROOT, KEYWORD_HOME)
    words = KEYWORD_ROW.findall(open(home, encoding="utf-8").read()) if os.path.exists(home) else []
    if not words:
        return 0
    rx = re.compile(r'"(?:%s)"' % "|".join(re.escape(w) for w in words), re.I)
    total = 0
    for f in sources(["jobs", "engine", "tasks"]):
        if os.path.samefile(f, home):
            continue
        for line in open(f, encoding="utf-8", errors="replace"):
            total += len(rx.findall(line.split("//", 1)[0]))
    return total


PER_FILE_STEP = ["engine/CopyPass.cpp", "engine/CopyActions.cpp", "engine/FolderEvents.cpp", "engine/DeletePass.cpp"]
# Functions over 100 lines that are data lists (catalogues, tables, word lists, page and
# action builders) rather than logic.
DATA_LIST_FUNCTIONS = {"SqlDialectWordLists", "SqlOracleWordLists", "DataPanel", "Build", "BuildPages",
                       "BuildTable", "BuildActions", "ApplyDetails"}


def is_data_list(name):
    return name in DATA_LIST_FUNCTIONS or name.startswith("AddCatalog")


# The label of a program's tests, and the folder its run as one shuffled process leaves
# its result in: scripts/shuffled-tests.sh for the programs that need no server,
# scripts/shuffled-data-tests.sh for the database tests with servers of their own.
SHUFFLED_RUNS = {"shuffled": "shuffled", "shuffled-db": "shuffled-data"}


def test_programs():
    """The GoogleTest programs CTest knows in the build folder: for each, the labels all its
    tests carry."""
    out = subprocess.run(["ctest", "--test-dir", BUILD, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
    programs = {}
    for t in json.loads(out)["tests"]:
        cmd = t.get("command") or []
        if not any(a.startswith("--gtest_filter=") for a in cmd[1:]):
            continue
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        labels = set(props.get("LABELS") or [])
        programs[cmd[0]] = programs[cmd[0]] & labels if cmd[0] in programs else labels
    return programs


def shuffled_passes(programs):
    """The programs whose last run as one shuffled process passed and is newer than the
    program; and the rest, each with the reason."""
    passed, missing = [], []
    for program, labels in sorted(programs.items()):
        name = os.path.basename(program)
        runs = [SHUFFLED_RUNS[label] for label in sorted(labels) if label in SHUFFLED_RUNS]
        if not runs:
            missing.append((name, "not labelled for a shuffled run"))
            continue
        folder = os.path.join(BUILD, "Testing", runs[0])
        # One result of the program's own run, or one of each part where CI ran it as
        # several processes of whole suites (KV_SHUFFLE_SPLIT); the program's own counts
        # where both are there, as scripts/shuffled-tests.sh leaves only one of them.
        results = [os.path.join(folder, name + ".result")]
        if not os.path.exists(results[0]):
            results = sorted(glob.glob(os.path.join(folder, glob.escape(name) + ".part-*.result"))) or results
        stale = [r for r in results if not os.path.exists(r) or os.path.getmtime(r) < os.path.getmtime(program)]
        failed = [r for r in results if r not in stale and open(r).read().split()[0] != "0"]
        if stale:
            missing.append((name, "no shuffled run since it was built"))
        elif failed:
            missing.append((name, "failed (%s)" % ", ".join(r[:-len(".result")] + ".log" for r in failed)))
        else:
            passed.append(name)
    return passed, missing


def rel(f):
    return os.path.relpath(f, ROOT).replace(os.sep, "/")


def goals(scan, longs):
    product = list(sources(PRODUCT))
    members = ctags(sources(["engine"]), ["--kinds-C++=+p-l", "--fields=+aKZtS", "--extras=-q"])
    limit_files = [f for f in product if f.endswith(".cpp") and not rel(f).startswith(LIMIT_EXEMPT)]
    step = 0
    for name in PER_FILE_STEP:
        path = os.path.join(ROOT, name)
        if os.path.exists(path):
            step += sum(len(LOOKUP.findall(line)) for line in open(path, encoding="utf-8", errors="replace"))
    logic = [(n, p, f) for n, p, f in longs if not is_data_list(f)]
    engine_named = r"RunContext\s*&\s*engine\b"
    rows = [
        ("TFileScan functions", scan["functions"], "<= 40"),
        ("copy path bool-plus-lastError_ uses (engine/)", count_in(sources(["engine"]), COPY_ERROR_TEXT), "0"),
        ("error-limit checks", count_in(limit_files, LIMIT_CHECK), "1"),
        ("error counters raised by hand", count_in([f for f in product if rel(f) != COUNT_HOME], HAND_COUNT), "0"),
        ("tasks/ files including jobs/state/RunState.h",
         len(files_matching(["tasks"], r'#include "jobs/state/RunState\.h"')), "0"),
        ("units reaching RunState.h under tasks/ by include closure",
         len(units_reaching("tasks", "jobs/state/RunState.h")), "0"),
        ("tasks/ option look-ups past the run (a session's Opt, Find)",
         count_in(sources(["tasks"]), SESSION_LOOKUP), "0"),
        ("literal option look-ups in the per-file step", step, "0"),
        ("logic functions over 100 lines", len(logic), "0"),
        ("program keyword literals outside their catalogue", keyword_literals(), "0"),
        ("verdict ints: file classes, pass modes (engine/)", count_in(sources(["engine"]), VERDICT_INT), "0"),
        ("copier writes not through Engine::Write (engine/)",
         count_in([f for f in sources(["engine"]) if rel(f) != WRITE_HOME], NOTE_WRAP) + copier_write_calls(), "0"),
        ("copier members public in Engine", public_members(members, ("Engine", "kv::Engine"), ["Copier", "CopierDoor"]),
         "0"),
        ("Engine members holding a file's state", engine_file_members(members), "0"),
        ("per-file steps not handed their walked file", steps_without_file(members), "0"),
        ("file counters raised, set, summed or tagged by hand", counter_hand_uses(), "0"),
        ("counters and display public in RunContext",
         public_members(members, ("RunContext", "kv::RunContext"), ["FileCounters", "RunDisplay"]), "0"),
        ("copy outcomes Ok by default", count_in(product, DEFAULT_OUTCOME), "0"),
        ("global last-error readers (product and tests)", count_in(sources(PRODUCT + ["tests"]), GLOBAL_ERROR), "0"),
        ("integer codes at the run's seams", count_in(product, SEAM_INT), "0"),
        ("RunContext& parameters named engine (tasks/)", count_in(sources(["tasks"]), engine_named), "0"),
        ("RunContext& parameters named engine (all product code)", count_in(product, engine_named), "-"),
    ]
    print("goals (today / goal):")
    for label, value, goal in rows:
        print("  %-58s %5d / %s" % (label, value, goal))
    for length, path, name in logic:
        print("    logic: %4d %s %s" % (length, path, name))
    if not os.path.exists(os.path.join(BUILD, "CTestTestfile.cmake")):
        print("  %-58s %5s / all (no tests built in %s)" % ("test programs that pass as one shuffled process", "?", BUILD))
        return
    programs = test_programs()
    passed, missing = shuffled_passes(programs)
    where = "the database tests with servers of their own, in %s" % os.path.relpath(BUILD, ROOT)
    print("  %-58s %5d / all %d (%s)" % ("test programs that pass as one shuffled process", len(passed),
                                         len(passed) + len(missing), where))
    for name, why in missing:
        print("    not passing: %s: %s" % (name, why))


def main():
    if OPTS.run_shuffled:
        for script in ("shuffled-tests.sh", "shuffled-data-tests.sh"):
            subprocess.run([os.path.join(ROOT, "scripts", script), BUILD], check=False)
    engine = class_members("Engine")
    scan = class_members("TFileScan")
    copier = class_members("Copier")
    longs = long_functions()
    print("Engine: %(functions)d functions (%(public functions)d public), %(data)d data members "
          "(%(public data)d public)" % engine)
    print("TFileScan: %(functions)d functions (%(public functions)d public), %(data)d data members "
          "(%(public data)d public)" % scan)
    print("Copier: %(functions)d functions (%(public functions)d public), %(data)d data members "
          "(%(public data)d public)" % copier)
    print("tasks/ files including engine/Engine.h:", len(files_matching(["tasks"], r'#include "engine/Engine\.h"')))
    print("product files using AppState:", len(files_matching(PRODUCT, r"\bAppState\b")))
    print("option look-ups by a literal name:", string_lookups())
    print("functions over 100 lines:", len(longs))
    for length, path, name in longs:
        print("  %4d %s %s" % (length, path, name))
    goals(scan, longs)


if __name__ == "__main__":
    main()
