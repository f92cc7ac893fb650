// The walk with its folders read ahead by worker threads reports exactly what the plain
// walk reports, in the same order, and copes with a tree that changes after the workers
// read it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "EngineTestUtil.h"
#include "engine/walk/FileScan.h"
#include "platform/FileIo.h"

using namespace kv;
using kv::test::TempDir;
using kv::test::WriteFile;

namespace {

// Every event and notice of a walk as one line, in the order they came, paths relative
// to the root.
struct Log {
  std::string root;
  std::vector<std::string> lines;
  std::string Rel(const std::string& p) const {
    return p.compare(0, root.size(), root) == 0 ? "R" + p.substr(root.size()) : p;
  }
};

struct WalkCase {
  const char* name;
  std::function<void(TFileScan&)> settings;
  // Answers cancel for the last line of the events so far.
  std::function<bool(const std::vector<std::string>& lines)> cancelAt;
};

// Hidden folders ("Hid") hide their files, "Skip" folders are not entered.
void Attach(TFileScan& s, Log& log, const WalkCase& c) {
  auto add = [&log, &c](const std::string& line) {
    log.lines.push_back(line);
    return c.cancelAt && c.cancelAt(log.lines);
  };
  s.OnChDir = [&log, add](const std::string& n, bool& cancel, bool& skipDir) {
    skipDir = n.find("Hid/") != std::string::npos;
    cancel = add("ChDir " + log.Rel(n));
  };
  s.OnChkDir = [&log, add](const std::string& n, bool& skip) {
    (void)add("ChkDir " + log.Rel(n));
    skip = n.size() >= 4 && n.compare(n.size() - 4, 4, "Skip") == 0;
  };
  s.OnChDirBack = [&log, add](const std::string& n) { (void)add("Back " + log.Rel(n)); };
  s.OnDoitFile = [&log, add](const std::string& p, const FindRecord& d, bool& cancel) {
    cancel = add("Doit " + log.Rel(p) + d.Name + " " + std::to_string(d.Size) + " " + std::to_string(d.Attributes));
  };
  s.OnSkipFile = [&log, add](const std::string& p, const FindRecord& d, bool& cancel) {
    cancel = add("Skip " + log.Rel(p) + d.Name);
  };
  s.OnNotice = [&log](const std::string& l) { log.lines.push_back("Notice " + log.Rel(l)); };
}

class ReadAheadWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.Path("R");
    ASSERT_TRUE(dir.MakeDir("R"));
  }
  void File(const std::string& rel, const std::string& bytes = "x") { WriteFile(root + "/" + rel, bytes); }
  void Dir(const std::string& rel) { ASSERT_EQ(::mkdir((root + "/" + rel).c_str(), 0700), 0) << rel; }
  void Link(const std::string& to, const std::string& rel) {
    ASSERT_EQ(::symlink(to.c_str(), (root + "/" + rel).c_str()), 0) << rel;
  }

  // Many folders, deep nesting, links, special files, an unreadable folder, a hidden and
  // a skipped folder, more folders than the read-ahead window holds.
  void VariedTree() {
    File("f1", "one");
    File(".dot", "hidden by its name");
    ::chmod((root + "/f1").c_str(), 0400);
    std::string deep;
    for (int i = 0; i < 10; ++i) {
      deep += (deep.empty() ? "" : "/") + std::string("D") + std::to_string(i);
      Dir(deep);
      File(deep + "/d" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'd'));
    }
    Link(root + "/f1", "toFile");
    Link(root + "/D0", "toFolder");
    Link(root + "/nowhere", "dangling");
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    Dir("Locked");
    File("Locked/inside");
    ::chmod((root + "/Locked").c_str(), 0);
    Dir("Hid");
    File("Hid/unseen");
    Dir("Hid/Below");
    File("Hid/Below/seen");
    Dir("Skip");
    Dir("Skip/Deeper");
    File("Skip/Deeper/never");
    File(ExtractFileName(NewTempFilePath("left.bin")), "temp");
    Dir("Many");
    for (int i = 0; i < 600; ++i) {
      const std::string m = "Many/m" + std::to_string(i);
      Dir(m);
      File(m + "/a");
      if (i % 50 == 0) {
        Dir(m + "/sub");
        File(m + "/sub/b", "bb");
      }
    }
  }
  void TearDown() override { ::chmod((root + "/Locked").c_str(), 0700); }

  std::vector<std::string> WalkLines(const WalkCase& c, WalkReadAhead mode, int threads) {
    TFileScan scan;
    scan.SetIncludeMasks("*");
    scan.SetExcludeMasks("*.skipme");
    scan.Plan.ReadAhead = mode;
    scan.Plan.Limits.ReadAheadThreads = threads;
    if (c.settings) c.settings(scan);
    Log log;
    log.root = root;
    Attach(scan, log, c);
    (void)scan.Scan(root);
    return log.lines;
  }

  TempDir dir;
  std::string root;
};

}  // namespace

TEST_F(ReadAheadWalk, SameEventsInTheSameOrderAsThePlainWalk) {
  VariedTree();
  File("Many/m7/x.skipme");
  auto doitNumber = [](std::ptrdiff_t n) {
    return [n](const std::vector<std::string>& lines) {
      auto doit = [](const std::string& l) { return l.rfind("Doit ", 0) == 0; };
      return doit(lines.back()) && std::count_if(lines.begin(), lines.end(), doit) == n;
    };
  };
  const WalkCase cases[] = {
      {"whole tree", nullptr, nullptr},
      {"temporary files passed over", [](TFileScan& s) { s.SkipTempFiles = true; }, nullptr},
      {"stored attributes left unread", [](TFileScan& s) { s.Plan.SourceStored = StoredAttributes::Skip; }, nullptr},
      {"only the start folder", [](TFileScan& s) { s.RecurseDirs = false; }, nullptr},
      {"cancel at a file mid-walk", nullptr, doitNumber(300)},
      {"cancel at the first file", nullptr, doitNumber(1)},
      {"cancel entering a folder",
       nullptr,
       [](const std::vector<std::string>& lines) { return lines.back() == "ChDir R/Many/m300/"; }},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> plain = WalkLines(c, WalkReadAhead::Off, 0);
    ASSERT_FALSE(plain.empty());
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(WalkLines(c, WalkReadAhead::On, threads), plain);
    }
  }
}

TEST_F(ReadAheadWalk, ChangesAfterTheFoldersWereReadAhead) {
  // The tree below R/top changes once the workers have read all of it.
  Dir("top");
  File("top/here");
  for (const char* y : {"Y1", "Y2", "Y3"}) {
    Dir(std::string("top/") + y);
    for (const char* f : {"f0", "f1", "f2"}) File(std::string("top/") + y + "/" + f);
    Dir(std::string("top/") + y + "/sub");
    File(std::string("top/") + y + "/sub/g0");
    File(std::string("top/") + y + "/sub/g1");
  }
  TFileScan scan;
  scan.SetIncludeMasks("*");
  scan.Plan.ReadAhead = WalkReadAhead::On;
  scan.Plan.Limits.ReadAheadThreads = 2;
  std::map<std::string, int> files;
  std::map<std::string, int> folders;
  bool changed = false;
  bool readAhead = true;
  const std::string t = root + "/top/";
  scan.OnChDir = [&](const std::string& n, bool&, bool&) { ++folders[n]; };
  scan.OnDoitFile = [&](const std::string& p, const FindRecord& d, bool&) { ++files[p.substr(root.size()) + d.Name]; };
  // Asked before the first folder below top is entered, when top's listing is complete.
  scan.OnChkDir = [&](const std::string& n, bool&) {
    if (changed || n.compare(0, t.size(), t) != 0) return;
    changed = true;
    // Waits (without a bound on the test's outcome) until the workers have read every
    // folder below top.
    for (const char* f : {"Y1", "Y2", "Y3", "Y1/sub", "Y2/sub", "Y3/sub"}) {
      const std::string folder = t + f;
      for (int i = 0; i < 5000 && !scan.FolderIsReadAhead(folder); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      readAhead = readAhead && scan.FolderIsReadAhead(folder);
    }
    // Y1: a file created, one deleted. Y2/sub: removed and made anew with other files.
    // Y3: replaced by a new folder of the same name.
    WriteFile(t + "Y1/new", "n");
    ::unlink((t + "Y1/f1").c_str());
    for (const char* g : {"g0", "g1"}) ::unlink((t + "Y2/sub/" + g).c_str());
    ::rmdir((t + "Y2/sub").c_str());
    ::mkdir((t + "Y2/sub").c_str(), 0700);
    WriteFile(t + "Y2/sub/g0", "again");
    WriteFile(t + "Y2/sub/h9", "other");
    ::rename((t + "Y3").c_str(), (t + "Y3old").c_str());
    ::mkdir((t + "Y3").c_str(), 0700);
    WriteFile(t + "Y3/f0", "new f0");
  };
  ASSERT_TRUE(scan.Scan(root));
  ASSERT_TRUE(changed);
  ASSERT_TRUE(readAhead);

  // No folder is entered twice, and every file that stayed is reported once.
  for (const auto& [f, n] : folders) EXPECT_EQ(n, 1) << f;
  for (const char* f : {"/top/here", "/top/Y1/f0", "/top/Y1/f2", "/top/Y2/f0", "/top/Y2/sub/g0", "/top/Y3/f0"})
    EXPECT_EQ(files[f], 1) << f;
  // What the workers read stands: a file made later is not reported (as one made in a
  // folder after the plain walk listed it), a file deleted later is, and its copy then
  // fails as for a file deleted between the listing and its copy.
  EXPECT_EQ(files.count("/top/Y1/new"), 0u);
  EXPECT_EQ(files["/top/Y1/f1"], 1);
  EXPECT_EQ(files.count("/top/Y2/sub/h9"), 0u);
  EXPECT_EQ(files["/top/Y2/sub/g1"], 1);
  EXPECT_EQ(folders.count(t + "Y3old/"), 0u);
  for (const auto& [f, n] : files) EXPECT_EQ(n, 1) << f;
}

TEST_F(ReadAheadWalk, ASkippedSubtreeAndACancelLeaveNothingRunning) {
  // Many folders ahead of a walk that skips the first big subtree and cancels soon
  // after: the walk returns with its workers joined (a leak or a running worker would
  // show under the sanitizers), and a second walk of the same object works as before.
  for (int i = 0; i < 40; ++i) {
    Dir("S" + std::to_string(i));
    for (int j = 0; j < 20; ++j) {
      Dir("S" + std::to_string(i) + "/x" + std::to_string(j));
      File("S" + std::to_string(i) + "/x" + std::to_string(j) + "/f");
    }
  }
  TFileScan scan;
  scan.SetIncludeMasks("*");
  scan.Plan.ReadAhead = WalkReadAhead::On;
  int entered = 0;
  bool first = true;
  scan.OnChkDir = [&](const std::string&, bool& skip) {
    skip = first;
    first = false;
  };
  scan.OnChDir = [&](const std::string&, bool& cancel, bool&) { cancel = ++entered > 30; };
  EXPECT_FALSE(scan.Scan(root));
  EXPECT_EQ(entered, 31);
  scan.OnChDir = nullptr;
  scan.OnChkDir = nullptr;
  int files = 0;
  scan.OnDoitFile = [&](const std::string&, const FindRecord&, bool&) { ++files; };
  EXPECT_TRUE(scan.Scan(root));
  EXPECT_EQ(files, 800);
}

// The workers start with the first folder there is to read ahead: a walk of a folder
// without subfolders runs on its own thread only.
TEST_F(ReadAheadWalk, WorkersStartOnlyWithAFolderToReadAhead) {
  auto threads = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory() ? 1 : 0;
    return n;
  };
  struct Case {
    const char* name;
    bool subfolder;
  };
  // A thread started and ended first: a sanitizer's runtime starts a helper thread of its
  // own with the process's first thread, which is no worker of the walk.
  std::thread([] {}).join();
  for (const Case& c : {Case{"files only", false}, Case{"with a subfolder", true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root);
    ASSERT_TRUE(dir.MakeDir("R"));
    File("a");
    File("b");
    if (c.subfolder) {
      Dir("S");
      File("S/c");
    }
    TFileScan scan;
    scan.SetIncludeMasks("*");
    scan.Plan.ReadAhead = WalkReadAhead::On;
    scan.Plan.Limits.ReadAheadThreads = 2;
    const int before = threads();
    int most = 0;  // at the file events
    scan.OnDoitFile = [&](const std::string&, const FindRecord&, bool&) { most = std::max(most, threads()); };
    EXPECT_TRUE(scan.Scan(root));
    EXPECT_EQ(most, c.subfolder ? before + 2 : before);
  }
}
