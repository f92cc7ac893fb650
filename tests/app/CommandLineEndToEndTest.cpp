// The command line as scripts and cron use it: the built program started without a
// display, with typos, missing files, help requests and bad values. Each case checks the
// exit status, what the program says on standard output and standard error, and that
// it left the user's folder as it was where it must.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunTest.h"
#include "TempLeftovers.h"
#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// What a case finds in the user's folder before the program starts.
enum class Fixture {
  Nothing,     // an empty folder
  JobFile,     // an empty job file "jobs.kvc"
  Tree,        // a source tree "src" with two files
  BlockedTree, // a source folder "src/sub" with two files; "dst/sub" is a file
  Foreign,     // a PNG picture named "bild.kvc"
  CutMove,     // "src/a.txt" and its complete copy "dst/a.txt", as a killed move leaves them
  CutMoveTorn, // the same, but the copy differs in its bytes (same size and time)
  LeftTemp,    // "src/a.txt" and, in "dst", the temporary file of a killed copy
  FolderInWay, // the file "src/x" and the folder "dst/x" (newer)
};

struct LineCase {
  const char* name;
  Fixture fixture;
  std::vector<std::string> args;  // "@" stands for the user's folder
  int status;
  std::vector<std::string> out;     // texts standard output holds
  std::vector<std::string> err;     // texts standard error holds ("@" as above)
  std::vector<std::string> errNot;  // texts standard error must not hold
  bool folderUnchanged;             // the user's folder is exactly as before
  std::vector<std::string> absent;  // paths in the user's folder that must not exist afterwards
};

class CommandLineEndToEnd : public test::ProgramRunTest, public ::testing::WithParamInterface<LineCase> {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    work = home + "/w";
    fs::create_directories(work);
    cwd = work;
  }

  std::string At(const std::string& text) const {
    std::string out;
    for (char c : text) out += c == '@' ? work : std::string(1, c);
    return out;
  }

  void Make(Fixture f) {
    auto write = [](const std::string& path, const std::string& bytes) {
      fs::create_directories(fs::path(path).parent_path());
      ASSERT_TRUE(WriteFileAtomic(path, bytes).ok()) << path;
    };
    switch (f) {
      case Fixture::Nothing: break;
      case Fixture::JobFile: write(work + "/jobs.kvc", ""); break;
      case Fixture::Tree:
        write(work + "/src/a.txt", "aaa");
        write(work + "/src/sub/b.txt", "bb");
        break;
      case Fixture::BlockedTree:
        write(work + "/src/sub/b.txt", "bb");
        write(work + "/src/sub/c.txt", "c");
        write(work + "/dst/sub", "a file where the folder belongs");
        break;
      case Fixture::Foreign: write(work + "/bild.kvc", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); break;
      case Fixture::CutMove:
      case Fixture::CutMoveTorn:
        write(work + "/src/a.txt", "moved bytes");
        write(work + "/dst/a.txt", f == Fixture::CutMove ? "moved bytes" : "moved bytez");
        for (const char* p : {"/src/a.txt", "/dst/a.txt"}) SetTime(work + p, 1700000000);
        break;
      case Fixture::LeftTemp:
        write(work + "/src/a.txt", "aaa");
        leftTemp = test::LeftoverTempPath(work + "/dst/a.txt");
        write(leftTemp, "half a copy");
        break;
      case Fixture::FolderInWay:
        write(work + "/src/x", "a file");
        SetTime(work + "/src/x", 1700000000);
        fs::create_directories(work + "/dst/x");
        break;
    }
  }

  static void SetTime(const std::string& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }

  // Every path below the folder with the content of its files.
  static std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      out[e.path().string()] = e.is_regular_file() ? Read(e.path().string()) : std::string("<dir>");
    return out;
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::string work;
  std::string leftTemp;  // the temporary file of Fixture::LeftTemp
};

TEST_P(CommandLineEndToEnd, Case) {
  const LineCase& c = GetParam();
  Make(c.fixture);
  if (HasFatalFailure()) return;
  const auto before = Snapshot(work);
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(At(a));
  ASSERT_EQ(Run(args), c.status) << "stderr: " << Stderr() << "\nstdout: " << Stdout();
  for (const std::string& t : c.out) EXPECT_NE(Stdout().find(At(t)), std::string::npos) << t << "\n" << Stdout();
  for (const std::string& t : c.err) EXPECT_EQ(Count(Stderr(), At(t)), 1) << t << "\n" << Stderr();
  for (const std::string& t : c.errNot) EXPECT_EQ(Stderr().find(t), std::string::npos) << t << "\n" << Stderr();
  if (c.folderUnchanged) {
    EXPECT_EQ(Snapshot(work), before);
  }
  for (const std::string& p : c.absent) EXPECT_FALSE(fs::exists(At(p))) << p;
  if (!leftTemp.empty()) {
    EXPECT_FALSE(fs::exists(leftTemp)) << leftTemp;
  }
}

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const std::string kUsage = "Rückgabewerte:";
const std::string kVersion = std::string("karveno ") + ProgramVersion() + "\n";
const std::string kNoDisplay = "Kein Bildschirm (DISPLAY und WAYLAND_DISPLAY sind leer) und kein Lauf verlangt";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineEndToEnd,
    ::testing::Values(
        LineCase{"HelpLong", Fixture::Nothing, {"--help"}, 0, {kUsage, "karveno QUELLE ZIEL"}, {}, {}, true, {}},
        LineCase{"HelpShort", Fixture::Nothing, {"-h"}, 0, {kUsage}, {}, {}, true, {}},
        LineCase{"HelpSlashQuestionMark", Fixture::Nothing, {"/?"}, 0, {kUsage}, {}, {}, true, {}},
        LineCase{"HelpSlashWordAnyCase", Fixture::Nothing, {"/HELP"}, 0, {kUsage}, {}, {}, true, {}},
        LineCase{"HelpAfterAJobFileCreatesNothing", Fixture::Nothing, {"@/neu.kvc", "--help", "/run"}, 0, {kUsage}, {}, {},
             true, {"@/neu.kvc"}},
        LineCase{"VersionLong", Fixture::Nothing, {"--version"}, 0, {kVersion}, {}, {}, true, {}},
        LineCase{"VersionAfterAJobFileCreatesNothing", Fixture::Nothing, {"@/neu.kvc", "--version"}, 0, {kVersion}, {},
             {}, true, {"@/neu.kvc"}},
        LineCase{"LongWordOfAnotherProgramIsRefused", Fixture::Nothing, {"--verbose"}, 7, {},
             {"karveno: Unbekannter Schalter --verbose: Schalter beginnen mit \"/\""}, {}, true, {"@/--verbose"}},
        LineCase{"ShortWordAfterAJobFileIsRefusedBeforeTheRun", Fixture::JobFile, {"@/jobs.kvc", "-v", "/run"}, 7, {},
             {"karveno: Unbekannter Schalter -v:"}, {"KARVENO:"}, true, {}},
        LineCase{"DashWordInPlaceOfASourceMakesNoTarget", Fixture::Nothing, {"-r", "@/ziel", "/kx", "/run"}, 7, {},
             {"karveno: Unbekannter Schalter -r:"}, {}, true, {"@/ziel"}},
        LineCase{"RunWithoutAnyJobFileSaysWhereItLooked", Fixture::Nothing, {"/run"}, 1, {},
             {"karveno.kvc wurde nicht gefunden (gesucht in:)"}, {"KARVENO:"}, true, {}},
        LineCase{"NoDisplayTypoOfRun", Fixture::JobFile, {"@/jobs.kvc", "/rum"}, 6, {},
             {"karveno: Unbekannter Schalter wird übergangen: /rum\n", kNoDisplay}, {}, true, {}},
        LineCase{"NoDisplayNoArguments", Fixture::Nothing, {}, 6, {}, {kNoDisplay}, {}, true, {}},
        LineCase{"NoDisplaySourceAndTargetWithoutRun", Fixture::Tree, {"@/src", "@/dst"}, 6, {}, {kNoDisplay}, {}, true,
             {"@/dst"}},
        LineCase{"UnknownSwitchWarnsAndIsIgnored", Fixture::JobFile, {"@/jobs.kvc", "/XYZ", "/stop"}, 0, {},
             {"karveno: Unbekannter Schalter wird übergangen: /XYZ"}, {}, false, {}},
        LineCase{"BadValueWarnsOnce", Fixture::JobFile, {"@/jobs.kvc", "/XFS=abc", "/stop"}, 0, {},
             {"karveno: Format-Fehler im Parameter: /XFS=abc\n"}, {}, false, {}},
        LineCase{"MissingJobFileWithRun", Fixture::Nothing, {"@/tippfehler.kvc", "/run"}, 1, {},
             {"@/tippfehler.kvc wurde nicht gefunden"}, {}, true, {}},
        LineCase{"MissingJobFileWithStop", Fixture::Nothing, {"@/tippfehler.kvc", "/stop"}, 1, {},
             {"@/tippfehler.kvc wurde nicht gefunden"}, {}, true, {}},
        LineCase{"MissingJobFileWithTime", Fixture::Nothing, {"@/neu/tippfehler.kvc", "/time"}, 1, {},
             {"@/neu/tippfehler.kvc wurde nicht gefunden"}, {}, true, {"@/neu"}},
        LineCase{"MissingBareJobFileName", Fixture::Nothing, {"/INI=tippfehler.kvc", "/run"}, 1, {},
             {"tippfehler.kvc wurde nicht gefunden (gesucht in:) @/"}, {}, true, {}},
        LineCase{"ForeignFileRefused", Fixture::Foreign, {"@/bild.kvc", "/run"}, 2, {},
             {"Die Auftragsdatei @/bild.kvc ist keine Textdatei und wird nicht verändert."}, {}, true, {}},
        LineCase{"MissingSourceIsReportedAndMakesNoTarget", Fixture::Nothing, {"@/fehlt", "@/ziel", "/kx", "/run"}, 4,
             {"0 kopiert", "1 Fehler"}, {"Quellordner wurde nicht gefunden\r\n  @/fehlt"}, {"überschneiden"}, true,
             {"@/ziel"}},
        LineCase{"EveryFileFailedKeepsThePathsApart", Fixture::BlockedTree, {"@/src", "@/dst", "/kx", "/run"}, 4,
             {"KARVENO: 0 kopiert"},
             {"Kopieren \r\n  @/src/sub/b.txt\r\n  @/dst/sub/b.txt\r\n",
              "Kopieren \r\n  @/src/sub/c.txt\r\n  @/dst/sub/c.txt\r\n"},
             {}, true, {}},
        // The target folder cannot be made (a file stands where a folder of its path
        // belongs): the report says why and what to do.
        LineCase{"TargetFolderThatCannotBeMadeSaysWhy", Fixture::Tree, {"@/src", "@/src/a.txt/ziel", "/kx", "/run"}, 4,
             {"KARVENO: 0 kopiert"},
             {"Ziel-Ordner: suchen/anlegen\r\n  @/src/a.txt/ziel\r\nSystemfehler:20 Der Verzeichnisname ist "
              "ungültig. : @/src/a.txt/ziel \xE2\x80\x93 Ein Teil des Pfades ist eine Datei, kein Ordner"},
             {}, true, {}},
        // The automatic mode without a window and with nothing to wait for ends, but
        // only after the run asked for beside it.
        LineCase{"AutomaticModeWithNothingToWaitForRunsTheAskedRunFirst", Fixture::Tree,
             {"@/src", "@/dst", "/kx", "/time", "/run"}, 6, {"KARVENO: 2 kopiert, 0 übersprungen, 0 gelöscht, 0 Fehler"},
             {"Die Automatik hat nichts zu planen und endet"}, {}, false, {}},
        LineCase{"CopyRunSucceeds", Fixture::Tree, {"@/src", "@/dst", "/kx", "/run"}, 0,
             {"KARVENO: 2 kopiert, 0 übersprungen, 0 gelöscht, 0 Fehler; Protokoll: "}, {}, {"Fehler"}, false, {}},
        // A move killed after its copy: the rerun finds the target current and equal,
        // and removes the source.
        LineCase{"MoveRerunRemovesTheSourceOfAnEqualTarget", Fixture::CutMove, {"@/src", "@/dst", "/kx", "/LM", "/run"},
             0, {"KARVENO: 1 kopiert, 0 übersprungen, 0 gelöscht, 0 Fehler"}, {}, {"Fehler"}, false,
             {"@/src/a.txt"}},
        LineCase{"MoveRerunKeepsTheSourceOfADifferentTarget", Fixture::CutMoveTorn,
             {"@/src", "@/dst", "/kx", "/LM", "/run"}, 0, {"KARVENO: 0 kopiert, 1 übersprungen, 0 gelöscht, 0 Fehler"},
             {}, {"Fehler"}, true, {}},
        LineCase{"TemporaryFileOfAKilledCopyIsRemoved", Fixture::LeftTemp, {"@/src", "@/dst", "/kx", "/run"}, 0,
             {"KARVENO: 1 kopiert"}, {}, {"Fehler"}, false, {}},
        LineCase{"FolderWhereTheFileBelongsIsAnError", Fixture::FolderInWay, {"@/src", "@/dst", "/kx", "/run"}, 4,
             {"KARVENO: 0 kopiert, 0 übersprungen, 0 gelöscht, 1 Fehler"},
             {"Kopieren \r\n  @/src/x\r\n  @/dst/x\r\nIm Ziel gibt es einen Ordner mit dem Namen dieser Datei"}, {},
             true, {}}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

// The line a run ends with counts each entry once: a mirror's delete pass adds only what
// it deletes, as the copy pass meets the files it skips in the source again; the two
// ways of a synchronisation count each file once, though both passes meet it: the one
// copied back into the source as that copy, an unchanged one as one skip.
struct TwiceCase {
  const char* name;
  std::vector<std::string> mode;  // the switches after source and target
  std::string first, second;      // the counts of the first and of the second run
};

class SummaryLine : public test::ProgramRunTest, public ::testing::WithParamInterface<TwiceCase> {};

TEST_P(SummaryLine, CountsEachWalkedEntryOnce) {
  const TwiceCase& c = GetParam();
  // Four files in the source, one more only in the target.
  for (const char* name : {"/src/a.txt", "/src/b.txt", "/src/sub/c.txt", "/src/sub/d.txt", "/dst/alt.txt"}) {
    fs::create_directories(fs::path(home + name).parent_path());
    ASSERT_TRUE(WriteFileAtomic(home + name, name).ok());
  }
  std::vector<std::string> args = {home + "/src", home + "/dst"};
  args.insert(args.end(), c.mode.begin(), c.mode.end());
  args.push_back("/run");
  for (const char* run : {"first", "second"}) {
    const std::string& expected = run[0] == 'f' ? c.first : c.second;
    ASSERT_TRUE(WriteFileAtomic(home + "/stdout.txt", "").ok());
    Run(args);
    EXPECT_NE(Stdout().find("KARVENO: " + expected + ", 0 Fehler"), std::string::npos)
        << run << " run: " << Stdout() << Stderr();
  }
}

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Modes, SummaryLine,
    ::testing::Values(
        TwiceCase{"Copy", {"/kx"}, "4 kopiert, 0 übersprungen, 0 gelöscht", "0 kopiert, 4 übersprungen, 0 gelöscht"},
        TwiceCase{"Mirror", {"/ks"}, "4 kopiert, 0 übersprungen, 1 gelöscht", "0 kopiert, 4 übersprungen, 0 gelöscht"},
        TwiceCase{"BothWays", {"/kx", "/L2"}, "5 kopiert, 0 übersprungen, 0 gelöscht",
                  "0 kopiert, 5 übersprungen, 0 gelöscht"},
        TwiceCase{"AllIntoTheTarget", {"/kx", "/S4"}, "2 kopiert, 0 übersprungen, 0 gelöscht",
                  "0 kopiert, 2 übersprungen, 0 gelöscht"},
        TwiceCase{"DeleteWhatTheSourceHolds", {"/kx", "/LX"}, "0 kopiert, 4 übersprungen, 0 gelöscht",
                  "0 kopiert, 4 übersprungen, 0 gelöscht"}),
    [](const ::testing::TestParamInfo<TwiceCase>& row) { return std::string(row.param.name); });

class CommandLineRun : public CommandLineEndToEnd {};

// The protocol of a run without a job file of its own outlives the runtime folder, and
// the run says where it is.
TEST_F(CommandLineRun, ProtocolOfATemporaryJobFileLasts) {
  Make(Fixture::Tree);
  ASSERT_EQ(Run({work + "/src", work + "/dst", "/kx", "/run"}), 0) << Stderr();
  const std::string out = Stdout();
  const std::string mark = "; Protokoll: ";
  const std::size_t at = out.find(mark);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string protocol = out.substr(at + mark.size(), out.find('\n', at) - at - mark.size());
  EXPECT_EQ(protocol.rfind(home + "/.local/state/karveno/log/", 0), 0u) << protocol;
  EXPECT_EQ(protocol.substr(protocol.size() - 6), "_V.LOG");
  fs::remove_all(home + "/run");
  ASSERT_TRUE(FileExists(protocol)) << protocol;
  EXPECT_NE(Read(protocol).find("| Kopieren"), std::string::npos);
}

// Ctrl-C in the middle of a run halts it, and the status says so.
TEST_F(CommandLineRun, InterruptedRunEndsWithItsOwnStatus) {
  fs::create_directories(work + "/src");
  for (int i = 0; i < 80; ++i) ASSERT_TRUE(WriteFileAtomic(work + "/src/f" + std::to_string(i), "x").ok());
  // A pause of 100 ms after every file: the run takes 8 seconds.
  const pid_t pid = Spawn({work + "/src", work + "/dst", "/kx", "/JCP=100", "/run"});
  ASSERT_GT(pid, 0);
  auto copied = [&] {
    return fs::exists(work + "/dst") ? std::distance(fs::directory_iterator(work + "/dst"), fs::directory_iterator())
                                     : 0;
  };
  for (int i = 0; i < 400 && copied() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_GE(copied(), 3) << Stderr();
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  EXPECT_EQ(Wait(pid, 30), 5) << Stderr();
  EXPECT_LT(copied(), 80);
  EXPECT_NE(Stdout().find(", angehalten;"), std::string::npos) << Stdout();
}

}  // namespace
}  // namespace kv
