#!/usr/bin/env python3
"""scripts/unity_alone.py compiles alone one unit of each pair whose names meet in a unity
group, and leaves ordinary pairs in their groups: each case writes two or three small
units into a folder of its own, runs the script on them as one program (or as the
programs the case names) and compares the units it compiles alone and the names it gives.

Usage: scripts/unity_alone_test.py   (needs Universal Ctags)
"""
import os
import re
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unity_alone.py")

ROW = "namespace {\nstruct Case { const char* name; };\n}  // namespace\n"
ROW_IN_KV = "namespace kv {\nnamespace {\nstruct Case { int n; };\n}  // namespace\n}  // namespace kv\n"
LOCAL_ROW = ("namespace kv {\nnamespace {\nTEST(Rows, Local) {\n  struct Case { int n; };\n"
             "  const Case rows[] = {{1}};\n  (void)rows;\n}\n}  // namespace\n}  // namespace kv\n")

# name: {unit: text}, the manifest's line of each unit after its path (default: one
# program; "alone": CMake keeps the unit out of the groups already), then the units
# compiled alone and the names that put them there.
CASES = [
    ("a table row type in both unnamed namespaces",
     {"a.cpp": ROW, "b.cpp": ROW}, None, ["a.cpp"], {"Case"}),
    ("a constant of a named namespace and one of an unnamed namespace",
     {"a.cpp": "namespace kv {\nconstexpr int kCases[] = {1};\n}\n",
      "b.cpp": "namespace {\nconstexpr int kCases[] = {2};\n}\n"}, None, ["a.cpp"], {"kCases"}),
    ("a helper function in both, of other parameter types",
     {"a.cpp": "namespace {\nstd::string ReadAll(const std::string& path) { return path; }\n}\n",
      "b.cpp": "namespace {\nstd::string ReadAll(int fd) { return {}; }\n}\n"}, None, ["a.cpp"], {"ReadAll"}),
    ("a row type of the namespace that a local type of a function in it shadows",
     {"a.cpp": ROW_IN_KV, "b.cpp": LOCAL_ROW}, None, ["a.cpp"], {"Case"}),
    ("a constant that a parameter of a function in its namespace shadows",
     {"a.cpp": "namespace {\nconst std::string ae = \"ae\";\n}\n",
      "b.cpp": "namespace {\nint Width(int ae) { return ae; }\n}\n"}, None, ["a.cpp"], {"ae"}),
    ("an enumerator of an unscoped enum in both",
     {"a.cpp": "namespace {\nenum Color { kRed, kBlue };\n}\n",
      "b.cpp": "namespace {\nenum Shade { kRed };\n}\n"}, None, ["a.cpp"], {"kRed"}),
    ("a macro the other unit spells",
     {"a.cpp": "#define EXPECT_SAME_TIME(a, b) EXPECT_EQ(a, b)\n",
      "b.cpp": "// EXPECT_SAME_TIME is a name of its own here\nint EXPECT_SAME_TIME = 0;\n"}, None, ["a.cpp"],
     {"EXPECT_SAME_TIME"}),
    ("two printers for one type",
     {"a.cpp": "namespace kv {\nvoid PrintTo(const FileClass& c, std::ostream* os) {}\n}\n",
      "b.cpp": "namespace kv {\nvoid PrintTo(const FileClass& fileClass, std::ostream* out) {}\n}\n"}, None,
     ["a.cpp"], {"PrintTo"}),
    ("of three units, the one that meets both others goes alone",
     {"a.cpp": "namespace {\nint Stamp() { return 1; }\n}\n",
      "b.cpp": "namespace {\nconstexpr int kRows = 2;\n}\n",
      "c.cpp": "namespace {\nint Stamp() { return 3; }\nconstexpr int kRows = 3;\n}\n"}, None, ["c.cpp"],
     {"Stamp", "kRows"}),
    # The ordinary pairs, each with names a careless reading would take for a meeting.
    ("printers and stream operators for types of their own",
     {"a.cpp": "namespace {\nstruct RowA {};\nvoid PrintTo(const RowA& r, std::ostream* os) {}\n"
               "std::ostream& operator<<(std::ostream& os, const RowA& r) { return os; }\n}\n",
      "b.cpp": "namespace {\nstruct RowB {};\nvoid PrintTo(const RowB& r, std::ostream* os) {}\n"
               "std::ostream& operator<<(std::ostream& os, const RowB& r) { return os; }\n}\n"}, None, [], set()),
    ("the same namespace alias and type alias, prototypes, test macros",
     {"a.cpp": "namespace fs = std::filesystem;\nusing Clock = std::chrono::steady_clock;\nint Shared(int);\n"
               "TEST(A, Works) { int count = 1; }\n",
      "b.cpp": "namespace fs = std::filesystem;\nusing Clock = std::chrono::steady_clock;\nint Shared(int);\n"
               "TEST(B, Works) { int count = 2; }\n"}, None, [], set()),
    ("scoped enumerators, members and locals of the same names",
     {"a.cpp": "namespace {\nenum class Mode { kCopy };\nstruct Fixture { int rows; };\n"
               "void Run() { int rows = 0; (void)rows; }\n}\n",
      "b.cpp": "namespace {\nenum class Kind { kCopy };\nstruct Other { int rows; };\n"
               "void Go() { int rows = 1; (void)rows; }\n}\n"}, None, [], set()),
    ("one name in units of two programs",
     {"a.cpp": ROW, "b.cpp": ROW}, {"a.cpp": "kv_one_tests", "b.cpp": "kv_other_tests"}, [], set()),
    ("one name in a unit that flags of its own keep out of the groups",
     {"a.cpp": ROW, "b.cpp": ROW}, {"a.cpp": "kv_tests", "b.cpp": "kv_tests\talone"}, [], set()),
]

REASON = re.compile(r"^# (\S+): (\S+) \(")


def run(case_dir, units, programs):
    for name, text in units.items():
        with open(os.path.join(case_dir, name), "w", encoding="utf-8") as f:
            f.write(text)
    manifest = os.path.join(case_dir, "units.txt")
    with open(manifest, "w", encoding="utf-8") as f:
        for name in units:
            program, *place = (programs or {}).get(name, "kv_tests").split("\t")
            f.write("\t".join([program, os.path.join(case_dir, name)] + place) + "\n")
    output = os.path.join(case_dir, "alone.cmake")
    subprocess.run([sys.executable, SCRIPT, "--manifest", manifest, "--output", output, "--root", case_dir],
                   check=True, capture_output=True, text=True)
    text = open(output, encoding="utf-8").read()
    listed = re.search(r"set\(kv_unity_alone\n(.*?)\)", text, re.S).group(1)
    alone = sorted(os.path.basename(p) for p in re.findall(r'"([^"]+)"', listed))
    names = {m.group(2) for m in map(REASON.match, text.splitlines()) if m}
    return alone, names


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, (label, units, programs, want_alone, want_names) in enumerate(CASES):
            case_dir = os.path.join(tmp, str(n))
            os.mkdir(case_dir)
            alone, names = run(case_dir, units, programs)
            ok = alone == want_alone and names == want_names
            failed += not ok
            print("%s %s" % ("ok  " if ok else "FAIL", label))
            if not ok:
                print("     alone %s, names %s; expected alone %s, names %s"
                      % (alone, sorted(names), want_alone, sorted(want_names)))
    if failed:
        sys.exit("unity_alone_test: %d case(s) failed" % failed)


if __name__ == "__main__":
    main()
