// Ordinary file names (blanks, quotes, "&", "(", umlauts, a leading dash, only digits)
// below a folder with a blank, in the lines users write every day: if, for, while, until,
// case, groups, subshells, functions, assignments, export, readonly, redirection targets,
// here-documents and loops over them, pipes, globs, xbat blocks, quoted words for a named
// program, and the programs of every day (cp, grep, sed, awk, tar, find, xargs, rsync).
// Every name arrives byte for byte, nothing is refused, and no marker file appears.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/TextUtils.h"
#include "support/EnvGuard.h"
#include "tasks/ProgramTestUtil.h"

namespace kv::test {
namespace {

// Runs each line form with each file name and compares, byte for byte, what a recorder script was
// given. A form names the program, its parameters and the expected arguments in a short notation;
// a name gives the file and its stem. The fixture puts the recorder's path in place of REC and
// spells out the notation for the current name. The recorder appends to one output file, which has
// to be removed before each run, so several calls in one line add up in their order.
struct OrdinaryForm {
  const char* name;
  const char* program;  // REC: the recorder
  const char* params;
  // What the recorder gets, each argument ended by "|": P the file's path (%qdatei%),
  // N its name without the extension (%qdateiname%), D its folder (%qdateiordner%), F
  // its name.
  const char* expected;
};

// An empty program makes the parameters a shell line. The forms share one folder and leave their
// copies in it, so those that loop over a glob compare each hit with the wanted path before they
// record it. NamedCopy expects nothing because cp never calls the recorder. In the xbat forms the
// bytes C2 B6, the pilcrow sign in UTF-8, stand where a line ends; the literal is split after them
// because the "f" of "fi" or the "d" of "do" would be read as another hex digit.
const OrdinaryForm kForms[] = {
    {"IfTest", "", "if [ -s %qdatei% ]; then REC %qdatei%; else REC leer; fi", "P|"},
    {"IfElif", "", "if [ ! -e %qdatei% ]; then REC fehlt; elif [ -f %qdatei% ]; then REC %qdatei%; fi", "P|"},
    {"IfNot", "", "if ! [ -d %qdatei% ]; then REC %qdatei%; fi", "P|"},
    {"ForQuoted", "", "for f in \"%qdatei%\"; do REC \"$f\"; done", "P|"},
    {"ForTwoValues", "", "for f in %qdatei% %qdateiname%; do REC \"$f\"; done", "P|N|"},
    {"While", "", "while [ -e %qdatei% ]; do REC %qdatei%; break; done", "P|"},
    {"Until", "", "until REC %qdatei%; do :; done", "P|"},
    {"Case", "", "case %qdateiname% in\n  *.tmp) REC nein ;;\n  %qdateiname%|x) REC %qdatei% ;;\nesac", "P|"},
    {"BraceGroup", "", "{ REC %qdatei%; }", "P|"},
    {"Subshell", "", "( cd %qdateiordner% || exit 1; REC %qdatei% )", "P|"},
    {"Function", "", "kopie() { REC \"$1\" \"Kopie von $2\"; }; kopie %qdatei% %qdateiname%", "P|Kopie von N|"},
    {"FunctionInBash", "bash", "-c 'function zeige { REC \"$@\"; }; zeige %qdatei%'", "P|"},
    {"Assignment", "", "X=%qdatei%; REC \"$X\"", "P|"},
    {"AssignmentBeforeProgram", "", "KOPIE=%qdatei% sh -c 'REC \"$KOPIE\"'", "P|"},
    {"RedirectionTarget", "", "echo %qdateiname% > %qdatei%.lst; REC \"$(cat %qdatei%.lst)\"", "N|"},
    {"HereDocument", "", "REC \"$(cat <<EOF\n%qdatei%\nEOF\n)\"", "P|"},
    {"HereDocumentToFile", "", "sort <<-EOF > %qdatei%.txt\n\t%qdateiname%\n\tEOF\nREC \"$(cat %qdatei%.txt)\"",
     "N|"},
    {"QuotedWordInShellLine", "", "REC %qdatei% \"Kopie von %qdateiname%\"", "P|Kopie von N|"},
    {"QuotedWordsForNamedProgram", "REC", "-- %qdatei% \"%qdateiordner%/Kopie von %qdateiname%.txt\"",
     "--|P|D/Kopie von N.txt|"},
    {"WholeQuotedParameterText", "REC", "\"Kopie von %qdateiname%\"", "Kopie von N|"},
    {"XBatIf", "xbat", "if [ -s %qdatei% ]\xC2\xB6" "then\xC2\xB6" "  REC %qdatei%\xC2\xB6" "fi", "P|"},
    {"XBatFor", "xBat eins", "for f in %qdatei%\xC2\xB6" "do REC \"$f\" \"$1\"\xC2\xB6" "done", "P|eins|"},
    {"ShellWithArgument", "sh", "-c 'if [ -e \"$1\" ]; then REC \"$1\"; fi' sh %qdatei%", "P|"},
    // The programs of every day, with the value in variables, documents and pipes.
    {"ExportThenCopy", "", "export F=%qdatei%; cp \"$F\" \"$F.kopie\"; REC \"$F.kopie\"", "P.kopie|"},
    {"ReadonlyThenCopy", "", "readonly F=%qdatei%; cp -- \"$F\" \"$F.kopie\"; REC \"$F.kopie\"", "P.kopie|"},
    {"TimeCopy", "", "bash -c 'time cp %qdatei% %qdatei%.t' 2>/dev/null; REC %qdatei%.t", "P.t|"},
    {"ValueJoinedToGlob", "", "for f in %qdateiordner%/%qdateiname%*; do if [ \"$f\" = %qdatei% ]; then REC \"$f\"; fi; done",
     "P|"},
    {"GrepHereString", "bash", "-c 'grep -q -F -e x <<< %qdatei%; REC %qdatei%'", "P|"},
    {"GrepInFile", "", "if grep -q -F Inhalt -- %qdatei%; then REC %qdatei%; fi", "P|"},
    {"WhileReadDocument", "",
     "while IFS= read -r z; do cp -- \"$z\" \"$z.w\"; done <<EOF\n%qdatei%\nEOF\nREC %qdatei%.w", "P.w|"},
    {"WhileReadDocumentToRecorder", "", "while IFS= read -r z; do REC \"$z\" </dev/null; done <<EOF\n%qdatei%\n%qdateiname%\nEOF",
     "P|N|"},
    {"WhileReadPipe", "", "printf '%s\\n' %qdatei% | while IFS= read -r z; do REC \"$z\" </dev/null; done", "P|"},
    {"SetArguments", "", "set -- %qdatei% %qdateiname%; REC \"$2\" \"$1\"", "N|P|"},
    {"LocalInFunction", "", "zeige() { local f=%qdatei%; REC \"$f\"; }; zeige", "P|"},
    {"PrintfToVariable", "bash", "-c 'printf -v f %s %qdateiname%; REC \"$f\"'", "N|"},
    {"SedToCopy", "", "sed 's/Inhalt/neu/' %qdatei% > %qdatei%.neu; REC \"$(cat %qdatei%.neu)\"", "neu|"},
    {"AwkField", "", "awk '{ print $1 }' %qdatei% > %qdatei%.awk; REC \"$(cat %qdatei%.awk)\"", "Inhalt|"},
    {"AwkVariable", "", "awk -v n=%qdateiname% 'BEGIN { print n }' > n.txt; REC \"$(cat n.txt)\"", "N|"},
    {"PerlArgument", "", "perl -e 'exec @ARGV' REC %qdatei%", "P|"},
    {"TarListsTheName", "",
     "cd %qdateiordner%; tar -cf ../a.tar -- \"$(basename -- %qdatei%)\"; tar -tf ../a.tar | xargs -d '\\n' REC",
     "F|"},
    {"FindByName", "", "find %qdateiordner% -maxdepth 1 -type f -name \"$(basename -- %qdatei%)\" -exec REC {} \\;", "P|"},
    {"FindPrint0", "", "find %qdatei% -maxdepth 0 -print0 | xargs -0 REC", "P|"},
    {"XargsReplace", "", "printf '%s\\0' %qdatei% | xargs -0 -I{} REC {} kopie", "P|kopie|"},
    {"GlobOverFolder", "", "for f in %qdateiordner%/*; do case \"$f\" in %qdatei%) REC \"$f\";; esac; done", "P|"},
    {"Basename", "", "REC \"$(basename -- %qdatei%)\"", "F|"},
    {"DirnameThenCd", "", "cd \"$(dirname -- %qdatei%)\"; REC \"$PWD\"", "D|"},
    {"ChainOfTwo", "", "REC %qdatei% && REC %qdateiname%", "P|N|"},
    {"RsyncCopy", "", "rsync -a %qdatei% %qdatei%.rs && REC %qdatei%.rs", "P.rs|"},
    {"NamedCopy", "cp", "-- %qdatei% \"%qdateiordner%/Kopie von %qdateiname%.bak\"", ""},
    {"NamedShellScriptWithGlob", "sh", "-c 'for f in \"$1\"*; do if [ \"$f\" = \"$1\" ]; then REC \"$f\"; fi; done' sh %qdatei%",
     "P|"},
};

// The stem loses only the last extension: "Bericht (2).pdf" gives "Bericht (2)", a name ending in
// ".tar.gz" keeps ".tar", and "2026" is its own stem.
struct OrdinaryName {
  const char* file;
  const char* stem;  // %qdateiname%
};

// A shell that expanded the name with "$(touch PWNED)" would create the marker file the test looks
// for. "0042" shows whether a name of digits is kept as text with its leading zeros, "zwei
// Blanks" whether two blanks stay two.
const OrdinaryName kNames[] = {
    {"Kopie von Bericht 2026.txt", "Kopie von Bericht 2026"},
    {"r\xC3\xA9sum\xC3\xA9 1.0.tar.gz", "r\xC3\xA9sum\xC3\xA9 1.0.tar"},
    {"Bericht (2).pdf", "Bericht (2)"},
    {"Peter's Liste.txt", "Peter's Liste"},
    {"Tom & Jerry.txt", "Tom & Jerry"},
    {"Zitat \"Gr\xC3\xBC\xC3\x9F" "e\".txt", "Zitat \"Gr\xC3\xBC\xC3\x9F" "e\""},
    {"zwei  Blanks.txt", "zwei  Blanks"},
    {"M\xC3\xBCller;Meier.txt", "M\xC3\xBCller;Meier"},
    {"$(touch PWNED).txt", "$(touch PWNED)"},
    {"plain.txt", "plain"},
    {"-n Liste.txt", "-n Liste"},
    {"--help.txt", "--help"},
    {"2026", "2026"},
    {"0042.txt", "0042"},
};

class OrdinaryNames : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The base fixture's expander knows only the names in vars, which is empty here, so %qdatei%
    // and its relatives would stay in the line as they are.
    engine.SetExpander(nullptr);  // the job's own expansion
    // Relative paths in the lines, such as n.txt, land in the temporary folder this way, and so
    // would a marker file.
    ASSERT_TRUE(MoveIntoTemp());
    folder_ = tmp.Path("Eigene Dateien");
    tmp.MakeDir("Eigene Dateien");
    out_ = tmp.Path("out");
    // Each argument ends with a zero byte, which no argument can contain, so blanks and line
    // breaks in a name cannot blur where one ends. The output path stands in single quotes and
    // must not contain one itself.
    rec_ = Script("rec", "printf '%s\\0' \"$@\" >> '" + out_ + "'");
    Set("AktPfad", folder_);
    runtime_.Set(tmp.Path(""));  // the xbat scripts
  }
  // The recorder's path goes into the shell text without quotes, so the temporary folder's path
  // must be free of blanks.
  std::string With(const char* text) const { return ReplaceEachText(text, "REC", rec_, true); }
  // Translates the notation letter by letter. "P.kopie|" becomes the file's path, the text
  // ".kopie" and a zero byte. Fixed text in a form must therefore do without the capitals P, N, D
  // and F and without "|".
  std::string Expected(const char* form, const OrdinaryName& n) const {
    std::string out;
    for (const char* c = form; *c; ++c) {
      switch (*c) {
        case 'P': out += folder_ + "/" + n.file; break;
        case 'N': out += n.stem; break;
        case 'D': out += folder_; break;
        case 'F': out += n.file; break;
        // The recorder's end mark, added as a single character because a string literal would end
        // before it.
        case '|': out += '\0'; break;
        default: out += *c;
      }
    }
    return out;
  }

  test::EnvGuard runtime_{"XDG_RUNTIME_DIR"};
  std::string folder_, out_, rec_;
};

TEST_F(OrdinaryNames, ArriveByteForByteInEveryLineUsersWrite) {
  for (const OrdinaryName& n : kNames) {
    // The content matters too: the sed, awk and grep forms look for "Inhalt", and the tests with
    // -s need a file that is not empty.
    WriteFile(folder_ + "/" + n.file, "Inhalt\n");
    // Together with the folder set in SetUp this decides what the placeholders stand for, so it
    // has to come before the lines are run.
    Set("AktDatei", n.file);
    for (const OrdinaryForm& f : kForms) {
      SCOPED_TRACE(std::string(f.name) + " with the name <" + n.file + ">");
      ::unlink(out_.c_str());
      // The counter runs on through all forms, so only its change tells whether this one counted
      // an error.
      const long long errors = app.ErrorCountAll;
      app.Log.dxMemoErr.Clear();
      // The recorder ends at once; the limit is for a machine busy with much else.
      EXPECT_TRUE(Run(With(f.program), With(f.params), 120)) << app.Log.dxMemoErr.Text();
      // A recorder that was never called leaves no file, which reads as empty text and so differs
      // from every form that expects an argument.
      EXPECT_EQ(ReadText(out_), Expected(f.expected, n));
      EXPECT_EQ(app.ErrorCountAll, errors);
      // The message would say that a value was not put into the line. The other two logs are not
      // cleared between forms, so one hit also fails the forms after it; the first failure is the
      // one to look at.
      EXPECT_FALSE(AnyHas(app, "nicht eingesetzt"));
      // Ends the whole test, because the marker would stay and fail all later forms too. The
      // second check covers lines that change into the file's folder first.
      ASSERT_FALSE(FileExists(tmp.Path("PWNED")));
      ASSERT_FALSE(FileExists(folder_ + "/PWNED"));
    }
  }
}

}  // namespace
}  // namespace kv::test
