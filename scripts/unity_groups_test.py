#!/usr/bin/env python3
"""scripts/unity_groups.py packs the units of a program into groups that hold no pair whose
names meet, and leaves ordinary pairs together: each case writes a few small units into a
folder of its own, runs the script on them as one program (or as the programs its manifest
names) and compares each program's groups and the names that kept units apart. The last
check runs the script twice, under other hash seeds, and compares what it wrote.

Usage: scripts/unity_groups_test.py   (needs Universal Ctags)
"""
import os
import re
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unity_groups.py")

ROW = "namespace {\nstruct Case { const char* name; };\n}  // namespace\n"
ROW_IN_KV = "namespace kv {\nnamespace {\nstruct Case { int n; };\n}  // namespace\n}  // namespace kv\n"
LOCAL_ROW = ("namespace kv {\nnamespace {\nTEST(Rows, Local) {\n  struct Case { int n; };\n"
             "  const Case rows[] = {{1}};\n  (void)rows;\n}\n}  // namespace\n}  // namespace kv\n")


def one(groups):
    return {"kv_tests": groups}


APART = one("a.cpp | b.cpp")
TOGETHER = one("a.cpp b.cpp")
EMPTY = "namespace {\nint Nothing() { return 0; }\n}\n"

# name: {unit: text}, the manifest's lines (program, unit[, "alone": CMake keeps the unit
# out of the groups for flags of its own]; default: the units in one program, in order),
# the units per group, then each program's groups in order ("|" between them, the units in
# source order) and the names that kept units apart. The first cases are the detection's
# (a pair that meets is split in two groups), the later ones the packing's.
CASES = [
    ("a table row type in both unnamed namespaces",
     {"a.cpp": ROW, "b.cpp": ROW}, None, 8, APART, {"Case"}),
    ("a constant of a named namespace and one of an unnamed namespace",
     {"a.cpp": "namespace kv {\nconstexpr int kCases[] = {1};\n}\n",
      "b.cpp": "namespace {\nconstexpr int kCases[] = {2};\n}\n"}, None, 8, APART, {"kCases"}),
    ("a helper function in both, of other parameter types",
     {"a.cpp": "namespace {\nstd::string ReadAll(const std::string& path) { return path; }\n}\n",
      "b.cpp": "namespace {\nstd::string ReadAll(int fd) { return {}; }\n}\n"}, None, 8, APART, {"ReadAll"}),
    ("a row type of the namespace that a local type of a function in it shadows",
     {"a.cpp": ROW_IN_KV, "b.cpp": LOCAL_ROW}, None, 8, APART, {"Case"}),
    ("a constant that a parameter of a function in its namespace shadows",
     {"a.cpp": "namespace {\nconst std::string ae = \"ae\";\n}\n",
      "b.cpp": "namespace {\nint Width(int ae) { return ae; }\n}\n"}, None, 8, APART, {"ae"}),
    ("an enumerator of an unscoped enum in both",
     {"a.cpp": "namespace {\nenum Color { kRed, kBlue };\n}\n",
      "b.cpp": "namespace {\nenum Shade { kRed };\n}\n"}, None, 8, APART, {"kRed"}),
    ("a macro the other unit spells",
     {"a.cpp": "#define EXPECT_SAME_TIME(a, b) EXPECT_EQ(a, b)\n",
      "b.cpp": "// EXPECT_SAME_TIME is a name of its own here\nint EXPECT_SAME_TIME = 0;\n"}, None, 8, APART,
     {"EXPECT_SAME_TIME"}),
    ("two printers for one type",
     {"a.cpp": "namespace kv {\nvoid PrintTo(const FileClass& c, std::ostream* os) {}\n}\n",
      "b.cpp": "namespace kv {\nvoid PrintTo(const FileClass& fileClass, std::ostream* out) {}\n}\n"}, None, 8,
     APART, {"PrintTo"}),
    ("of three units, the one that meets both others goes into a group of its own",
     {"a.cpp": "namespace {\nint Stamp() { return 1; }\n}\n",
      "b.cpp": "namespace {\nconstexpr int kRows = 2;\n}\n",
      "c.cpp": "namespace {\nint Stamp() { return 3; }\nconstexpr int kRows = 3;\n}\n"}, None, 8,
     one("a.cpp b.cpp | c.cpp"), {"Stamp", "kRows"}),
    # The ordinary pairs, each with names a careless reading would take for a meeting.
    ("printers and stream operators for types of their own",
     {"a.cpp": "namespace {\nstruct RowA {};\nvoid PrintTo(const RowA& r, std::ostream* os) {}\n"
               "std::ostream& operator<<(std::ostream& os, const RowA& r) { return os; }\n}\n",
      "b.cpp": "namespace {\nstruct RowB {};\nvoid PrintTo(const RowB& r, std::ostream* os) {}\n"
               "std::ostream& operator<<(std::ostream& os, const RowB& r) { return os; }\n}\n"}, None, 8, TOGETHER, set()),
    ("the same namespace alias and type alias, prototypes, test macros",
     {"a.cpp": "namespace fs = std::filesystem;\nusing Clock = std::chrono::steady_clock;\nint Shared(int);\n"
               "TEST(A, Works) { int count = 1; }\n",
      "b.cpp": "namespace fs = std::filesystem;\nusing Clock = std::chrono::steady_clock;\nint Shared(int);\n"
               "TEST(B, Works) { int count = 2; }\n"}, None, 8, TOGETHER, set()),
    ("scoped enumerators, members and locals of the same names",
     {"a.cpp": "namespace {\nenum class Mode { kCopy };\nstruct Fixture { int rows; };\n"
               "void Run() { int rows = 0; (void)rows; }\n}\n",
      "b.cpp": "namespace {\nenum class Kind { kCopy };\nstruct Other { int rows; };\n"
               "void Go() { int rows = 1; (void)rows; }\n}\n"}, None, 8, TOGETHER, set()),
    ("one name in units of two programs",
     {"a.cpp": ROW, "b.cpp": ROW}, 
     [("kv_one_tests", "a.cpp"), ("kv_other_tests", "b.cpp")], 8,
     {"kv_one_tests": "a.cpp", "kv_other_tests": "b.cpp"}, set()),
    ("one name in a unit that flags of its own keep out of the groups",
     {"a.cpp": ROW, "b.cpp": ROW}, 
     [("kv_tests", "a.cpp"), ("kv_tests", "b.cpp", "alone")], 8, one("a.cpp"), set()),
    ("a unit goes into the first group with room and none it meets",
     {"a.cpp": ROW, "b.cpp": ROW, "c.cpp": EMPTY, "d.cpp": EMPTY.replace("Nothing", "Zero")}, None, 2,
     one("a.cpp c.cpp | b.cpp d.cpp"), {"Case"}),
    ("a full group opens a new one",
     {n + ".cpp": EMPTY.replace("Nothing", "Nothing" + n) for n in "abcde"}, None, 2,
     one("a.cpp b.cpp | c.cpp d.cpp | e.cpp"), set()),
    ("a unit of two programs carries one group into both, and the other units pack around it",
     {"s.cpp": ROW, "a.cpp": EMPTY, "b.cpp": ROW, "c.cpp": EMPTY.replace("Nothing", "Zero")},
     [("kv_one_tests", "a.cpp"), ("kv_one_tests", "s.cpp"),
      ("kv_two_tests", "b.cpp"), ("kv_two_tests", "c.cpp"), ("kv_two_tests", "s.cpp")], 8,
     {"kv_one_tests": "a.cpp s.cpp", "kv_two_tests": "c.cpp s.cpp | b.cpp"}, {"Case"}),
]

REASON = re.compile(r"^# (\S+) meets (\S+): (\S+) \(")
GROUP = re.compile(r'set_source_files_properties\(\n(.*?)  PROPERTIES UNITY_GROUP "([^"]+)"\)', re.S)


def write(case_dir, units, manifest_lines, batch, env=None):
    for name, text in units.items():
        with open(os.path.join(case_dir, name), "w", encoding="utf-8") as f:
            f.write(text)
    manifest = os.path.join(case_dir, "units.txt")
    with open(manifest, "w", encoding="utf-8") as f:
        for program, name, *place in manifest_lines or [("kv_tests", name) for name in units]:
            f.write("\t".join([program, os.path.join(case_dir, name)] + place) + "\n")
    output = os.path.join(case_dir, "groups.cmake")
    subprocess.run([sys.executable, SCRIPT, "--manifest", manifest, "--output", output, "--root", case_dir,
                    "--batch", str(batch)], check=True, capture_output=True, text=True,
                   env=dict(os.environ, **(env or {})))
    return open(output, encoding="utf-8").read()


def run(case_dir, units, manifest_lines, batch):
    """Each program's groups, as the cases spell them, and the names that kept units apart."""
    text = write(case_dir, units, manifest_lines, batch)
    group_of = {}
    for paths, group in GROUP.findall(text):
        for path in re.findall(r'"([^"]+)"', paths):
            group_of[os.path.basename(path)] = group
    programs = {}
    for program, name, *_ in manifest_lines or [("kv_tests", name) for name in units]:
        if name in group_of:
            programs.setdefault(program, {}).setdefault(group_of[name], []).append(name)
    groups = {program: " | ".join(" ".join(members)
                                  for _, members in sorted(by_group.items(), key=lambda g: int(g[0])))
              for program, by_group in programs.items()}
    names = {m.group(3) for m in map(REASON.match, text.splitlines()) if m}
    return groups, names


def stable(tmp):
    """The same sources give the same file whatever order Python's sets take."""
    units = {"%s.cpp" % n: (ROW if n in "bdf" else EMPTY.replace("Nothing", "Nothing" + n)) for n in "abcdefg"}
    texts = set()
    for seed in ("1", "2", "3"):
        case_dir = os.path.join(tmp, "stable" + seed)
        os.mkdir(case_dir)
        texts.add(write(case_dir, units, None, 3, {"PYTHONHASHSEED": seed}).replace(case_dir, "CASE"))
    return len(texts) == 1


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, (label, units, manifest_lines, batch, want_groups, want_names) in enumerate(CASES):
            case_dir = os.path.join(tmp, str(n))
            os.mkdir(case_dir)
            groups, names = run(case_dir, units, manifest_lines, batch)
            ok = groups == want_groups and names == want_names
            failed += not ok
            print("%s %s" % ("ok  " if ok else "FAIL", label))
            if not ok:
                print("     groups %s, names %s; expected groups %s, names %s"
                      % (groups, sorted(names), want_groups, sorted(want_names)))
        ok = stable(tmp)
        failed += not ok
        print("%s the same sources give the same groups on every run" % ("ok  " if ok else "FAIL"))
    if failed:
        sys.exit("unity_groups_test: %d case(s) failed" % failed)


if __name__ == "__main__":
    main()
