#!/usr/bin/env python3
"""The structure figures count what they name: in a copy of the source, one regression of
each kind is planted, and each figure must rise by exactly the number planted for it (a
figure that misses its regression, or counts another's, fails).

Usage: scripts/structure_counts_test.py [source dir]   (needs Universal Ctags)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SKIP = ("build", ".git", "Testing")

# One regression of each figure: the file, the text to find (None: the end of the file),
# what takes its place (or is appended), and the figure's label with the rise it must show.
PLANTS = [
    ("engine/CopyPass.cpp", None,
     '\nnamespace kv {\nvoid Engine::StrayWrite() { (void)Copier1.DeleteFile("/x"); }\n}  // namespace kv\n',
     "copier writes not through Engine::Write (engine/)", 1),
    ("engine/Engine.h", "  CopierDoor Copier1;\n", " public:\n  CopierDoor Copier1;\n private:\n",
     "copier members public in Engine", 1),
    ("engine/Engine.h", "  AttributeRule CopyAttributes;\n", "  AttributeRule CopyAttributes;\n  FindRecord TargetFindData;\n",
     "Engine members holding a file's state", 1),
    ("engine/Engine.h", "  void DoDelFile(WalkedFile& file);\n", "  void DoDelFile();\n",
     "per-file steps not handed their walked file", 1),
    ("engine/DeletePass.cpp", None, "\nnamespace kv {\nvoid Stray(FileCounters& f) { ++f.DelCount; }\n}  // namespace kv\n",
     "file counters raised, set, summed or tagged by hand", 1),
    ("engine/services/RunContext.h", "  std::function<void()> OnNewLogBook;\n",
     "  std::function<void()> OnNewLogBook;\n  FileCounters Stray;\n", "counters and display public in RunContext", 1),
    ("engine/CopyWrite.cpp", None, "\nnamespace kv {\nCopyOutcome Stray() { return CopyOutcome{}; }\n}  // namespace kv\n",
     "copy outcomes Ok by default", 1),
    ("tasks/data/DataConnections.cpp", None,
     '\nnamespace kv {\nbool Stray(JobSession& session) { return session.Opt("OptTest").Checked(); }\n}  // namespace kv\n',
     "tasks/ option look-ups past the run", 1),
    ("engine/Compare.cpp", None, "\nnamespace kv {\nint Stray() { return LastErrorCode; }\n}  // namespace kv\n",
     "global last-error readers", 1),
    ("foundation/IniHelpers.cpp", None, "\nnamespace kv {\nthread_local std::string LastErrorText;\n}  // namespace kv\n",
     "global last-error readers", 1),
    ("tasks/programs/ExternRunner.cpp", "started.text + MissingToolNote", "ShellExecErrorText + MissingToolNote",
     "global last-error readers", 1),
    ("engine/services/MailStep.h", "virtual void SendProtocolMail(RunContext& run) {",
     "virtual void SendProtocolMail(RunContext& run, int mode) {", "integer codes at the run's seams", 1),
]


def figures(root):
    out = subprocess.run([sys.executable, os.path.join(root, "scripts", "structure_counts.py"), "--build-dir",
                          os.path.join(root, "nobuild"), root], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.split("goals (today / goal):", 1)[1].splitlines():
        m = re.match(r"\s+(.*?)\s+(-?\d+) / ", line)
        if m:
            found[m.group(1)] = int(m.group(2))
    return found


def figure(found, label):
    hits = [v for k, v in found.items() if k.startswith(label)]
    if len(hits) != 1:
        sys.exit("structure_counts_test: no single figure named %r" % label)
    return hits[0]


def main():
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "src")
        shutil.copytree(ROOT, copy, ignore=lambda d, names: [n for n in names if n.startswith(SKIP)], symlinks=True)
        before = figures(copy)
        for path, old, new, _, _ in PLANTS:
            full = os.path.join(copy, path)
            text = open(full, encoding="utf-8").read()
            if old is None:
                text += new
            elif text.count(old) != 1:
                sys.exit("structure_counts_test: %s does not hold %r once" % (path, old))
            else:
                text = text.replace(old, new)
            open(full, "w", encoding="utf-8").write(text)
        after = figures(copy)
    failed = 0
    rises = {}
    for _, _, _, label, rise in PLANTS:
        rises[label] = rises.get(label, 0) + rise
    for label, rise in rises.items():
        got = figure(after, label) - figure(before, label)
        ok = got == rise
        failed += not ok
        print("%s %-58s planted %d, counted %d" % ("ok  " if ok else "FAIL", label, rise, got))
    if failed:
        sys.exit("structure_counts_test: %d figure(s) miss their regression" % failed)


if __name__ == "__main__":
    main()
