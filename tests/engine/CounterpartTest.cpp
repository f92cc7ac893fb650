// The counterparts of the files a mirror deletes: the names the read-ahead listed of a
// counterpart folder give the answer of a live look, or leave it to one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "EngineFixture.h"
#include "engine/walk/Counterpart.h"
#include "engine/walk/ReadAhead.h"
#include "platform/FileIo.h"
#include "platform/UniqueFd.h"

namespace kv::test {
namespace {

const char* StateName(CounterpartState s) {
  switch (s) {
    case CounterpartState::Present: return "present";
    case CounterpartState::Absent: return "absent";
    case CounterpartState::Unknown: return "unknown";
  }
  return "?";
}

// What the names of a folder answer for a path; NoListing: the names could not be read.
enum class FromNames { Present, Absent, Look, NoListing };

FromNames AnswerOf(TargetListing* names, const std::string& path, std::string_view listedName = {}) {
  if (!names) return FromNames::NoListing;
  switch (CounterpartFromNames(*names, path, listedName)) {
    case NamesAnswer::Present: return FromNames::Present;
    case NamesAnswer::Absent: return FromNames::Absent;
    case NamesAnswer::Look: return FromNames::Look;
  }
  return FromNames::Look;
}

// A folder below root whose path is `length` characters long, made one level at a time
// (the whole path may be too long for a single call).
std::string DeepFolder(const std::string& root, std::size_t length) {
  std::string path = root;
  UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  while (dir && path.size() < length) {
    const std::string part(std::min<std::size_t>(200, length - path.size() - 1), 'd');
    if (::mkdirat(dir.Get(), part.c_str(), 0700) != 0) return {};
    dir = UniqueFd(::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    path += "/" + part;
  }
  return dir ? path : std::string();
}

// A file in a folder whose path may be too long for a single call.
bool MakeDeepFile(const std::string& root, const std::string& rel) {
  UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t from = 0;
  for (std::size_t slash; dir && (slash = rel.find('/', from)) != std::string::npos; from = slash + 1)
    dir = UniqueFd(::openat(dir.Get(), rel.substr(from, slash - from).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return false;
  return UniqueFd(::openat(dir.Get(), rel.substr(from).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)).Get() >= 0;
}

class CounterpartNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"src", "src/folder"}) ASSERT_TRUE(tmp.MakeDir(d)) << d;
    for (const char* f : {"src/file", "src/wx", "src/lit*"}) WriteFile(tmp.Path(f), "s");
    ASSERT_EQ(::symlink("file", tmp.Path("src/link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", tmp.Path("src/dead").c_str()), 0);
    ASSERT_EQ(::symlink("loop", tmp.Path("loop").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", tmp.Path("src/folder/d?").c_str()), 0);
  }
  std::string Folder(const std::string& rel) const { return tmp.Path(rel) + "/"; }
  TempDir tmp;
};

// Each kind of counterpart: the answer of its folder's names, and the live look's, which
// decides wherever the names do not. Where the names answer, they answer as the look does.
TEST_F(CounterpartNames, AnswerAsTheLiveLookWhereTheyAnswerAtAll) {
  struct Case {
    const char* name;
    std::string folder;  // relative, or absolute from a setup
    std::string file;
    FromNames names;
    CounterpartState live;
    int liveErr = 0;
    bool needsNonRoot = false;
    mode_t folderMode = 0;  // with needsNonRoot: the folder's mode for the case
  };
  const std::string deep = DeepFolder(tmp.Root(), PATH_MAX - 60);
  ASSERT_FALSE(deep.empty());
  const std::string deepName(100, 'n');
  ASSERT_TRUE(MakeDeepFile(tmp.Root(), deep.substr(tmp.Root().size() + 1) + "/" + deepName));
  const Case cases[] = {
      {"regular file", "src", "file", FromNames::Present, CounterpartState::Present},
      {"folder", "src", "folder", FromNames::Present, CounterpartState::Present},
      {"link to a file", "src", "link", FromNames::Present, CounterpartState::Present},
      {"link without target", "src", "dead", FromNames::Present, CounterpartState::Present},
      // A file system may find a name that is not listed as asked (case, normalisation).
      {"name not listed in a folder that is there", "src", "gone", FromNames::Look, CounterpartState::Absent},
      // Names with wildcards are masks to FileExistsW.
      {"wildcard name whose mask matches", "src", "w?", FromNames::Look, CounterpartState::Present},
      {"wildcard name that is there as written", "src", "lit*", FromNames::Look, CounterpartState::Present},
      {"wildcard name that matches nothing", "src", "q*", FromNames::Look, CounterpartState::Absent},
      {"missing folder", "src/missing", "f", FromNames::Absent, CounterpartState::Absent},
      {"missing folder below a missing one", "src/missing/deeper", "f", FromNames::Absent, CounterpartState::Absent},
      {"link loop in place of the folder", "loop", "f", FromNames::NoListing, CounterpartState::Unknown, ELOOP},
      {"file in place of the folder", "src/file", "f", FromNames::NoListing, CounterpartState::Absent},
      {"path too long for a look", deep, deepName, FromNames::Look, CounterpartState::Unknown, ENAMETOOLONG},
      {"folder that may not be read", "src/folder", "f", FromNames::NoListing, CounterpartState::Unknown, EACCES,
       true, 0},
      {"folder that may be read but not searched", "src/folder", "f", FromNames::NoListing,
       CounterpartState::Unknown, EACCES, true, 0444},
      // The mask cannot be matched in a folder that may not be read; the name is there.
      {"link without target, wildcard name, folder that may be searched only", "src/folder", "d?",
       FromNames::NoListing, CounterpartState::Present, 0, true, 0111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads and searches every folder
    const std::string folder = c.folder.front() == '/' ? c.folder + "/" : Folder(c.folder);
    if (c.needsNonRoot) {
      ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    }
    const std::string path = folder + c.file;
    std::unique_ptr<TargetListing> names = FolderReadAhead::ReadTargetNames(folder);
    const FromNames answer = AnswerOf(names.get(), path);
    // The walk passes the name when the read-ahead found it listed: the same answer.
    const bool listed = names && names->names.count(c.file) != 0;
    EXPECT_EQ(AnswerOf(names.get(), path, listed ? c.file : std::string()), answer);
    const CounterpartLook live = LookAtCounterpart(path);
    if (c.needsNonRoot) ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(answer, c.names);
    EXPECT_EQ(StateName(live.state), std::string(StateName(c.live)));
    EXPECT_EQ(live.err, c.liveErr);
    if (answer == FromNames::Present || answer == FromNames::Absent) {
      EXPECT_EQ(live.state, answer == FromNames::Present ? CounterpartState::Present : CounterpartState::Absent);
    }
  }
}

// The names are read a little before the pass decides. What changes in between is seen
// as what changes right after a live look: never a deletion of a file whose
// counterpart was there when its folder was read, nor one whose counterpart's folder is
// there when the walk first asks.
TEST_F(CounterpartNames, ChangesAfterTheFolderWasRead) {
  struct Case {
    const char* name;
    std::string folder;
    const char* file;  // the counterpart asked for after the change
    bool askBefore;    // the walk asked once before the change
    void (*change)(const std::string& folder);
    FromNames names;
  };
  const Case cases[] = {
      // The file stays, as when the counterpart goes right after the look.
      {"counterpart deleted", "src", "file", false, [](const std::string& f) { ::unlink((f + "file").c_str()); },
       FromNames::Present},
      {"counterpart created in a folder that was there", "src", "new", false,
       [](const std::string& f) { WriteFile(f + "new", "s"); }, FromNames::Look},
      // The walk's own look at the folder finds it: the live look decides.
      {"folder created before the walk asked", "src/later", "new", false,
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0700);
         WriteFile(f + "new", "s");
       },
       FromNames::Look},
      // After the walk's look found the folder missing, a counterpart made in it is not
      // seen, as one made right after a live look is not.
      {"folder created after the walk asked", "src/late", "new", true,
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0700);
         WriteFile(f + "new", "s");
       },
       FromNames::Absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Folder(c.folder);
    std::unique_ptr<TargetListing> names = FolderReadAhead::ReadTargetNames(folder);
    ASSERT_TRUE(names);
    if (c.askBefore) (void)AnswerOf(names.get(), folder + "other");
    c.change(folder);
    EXPECT_EQ(AnswerOf(names.get(), folder + c.file), c.names);
  }
}

// A mirror over counterparts of every kind, with each folder read ahead before the walk
// enters it: the files deleted, kept and reported are those of a live look at each.
class MirrorCounterparts : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    for (const char* n : {"APVD1", "APND1", "OptArchivBit2", "OptEmptyFolderCopy", "OptDirLeer", "doitLog"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    for (const char* n : {"DelLog", "skipLog"}) Check(n);
  }
  const TDateTime t0 = EncodeDateTime(2024, 3, 1, 10, 0, 0);
};

TEST_F(MirrorCounterparts, DeleteWhatALiveLookFindsGone) {
  struct Case {
    const char* name;
    const char* target;  // the walked file, below dst
    bool deleted;
  };
  const Case cases[] = {
      {"regular file", "a/file", false},
      {"folder", "a/folder", false},
      {"link to a file", "a/link", false},
      {"link without target", "a/dead", false},
      {"gone from a folder that is there", "a/gone", true},
      {"wildcard name whose mask matches", "a/w?", false},
      {"wildcard name that matches nothing", "a/q*", true},
      {"missing folder", "b/x", true},
      {"link loop in place of the folder", "c/y", false},
  };
  for (const char* d : {"src/a", "src/a/folder"}) ASSERT_TRUE(tmp.MakeDir(d)) << d;
  Make("src/a/file", "s", t0);
  Make("src/a/wx", "s", t0);
  ASSERT_EQ(::symlink("file", tmp.Path("src/a/link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", tmp.Path("src/a/dead").c_str()), 0);
  ASSERT_EQ(::symlink("c", tmp.Path("src/c").c_str()), 0);
  for (const Case& c : cases) Make(std::string("dst/") + c.target, "t", t0);

  std::map<std::string, bool> fromNames;  // per walked folder: its counterpart's names were there
  std::map<std::string, FromNames> answers;  // per walked file: what those names answer
  const tFileEvent chkDir = engine.FileScan1.OnChkDir;
  const tScanEvent doit = engine.FileScan1.OnDoitFile;
  engine.FileScan1.OnChkDir = [&](const std::string& n, bool& skip) {
    for (int i = 0; i < 5000 && !engine.FileScan1.FolderIsReadAhead(n); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(engine.FileScan1.FolderIsReadAhead(n)) << n;
    chkDir(n, skip);
  };
  engine.FileScan1.OnDoitFile = [&](const std::string& p, const FindRecord& d, bool& cancel) {
    const TargetListing* names = engine.FileScan1.TargetRecords();
    fromNames[p] = names && names->reads == TargetReads::Names;
    if (fromNames[p]) {
      TargetListing copy = *names;  // asked as the pass asks, without answering for it
      answers[p + d.Name] = AnswerOf(&copy, engine.Folders.CurTargetFolder + d.Name);
    }
    doit(p, d, cancel);
  };
  engine.Run(PassMode::ClearLog);
  engine.Run(PassMode::JobStart);
  engine.Run(PassMode::MirrorDelete);
  engine.FileScan1.OnChkDir = chkDir;
  engine.FileScan1.OnDoitFile = doit;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!PathExists(tmp.Path(std::string("dst/") + c.target)), c.deleted);
    EXPECT_EQ(HasPart(app.Log.dxMemoFile, std::string("Z-\t") + tmp.Path(std::string("dst/") + c.target) + "\t"),
              c.deleted)
        << app.Log.dxMemoFile.Text();
  }
  EXPECT_EQ(engine.Counted().DelCount, 3);
  EXPECT_EQ(engine.Counted().SkipCount, 5);
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Gegenstück nicht prüfbar, nicht gelöscht: " + tmp.Path("src/c/y")))
      << app.Log.dxMemoErr.Text();
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Systemfehler:40")) << app.Log.dxMemoErr.Text();
  // The folders whose counterparts could be listed were answered from their names.
  EXPECT_TRUE(fromNames[tmp.Path("dst/a/")]);
  EXPECT_TRUE(fromNames[tmp.Path("dst/b/")]);
  EXPECT_FALSE(fromNames[tmp.Path("dst/c/")]);
  EXPECT_EQ(answers[tmp.Path("dst/a/file")], FromNames::Present);
  EXPECT_EQ(answers[tmp.Path("dst/b/x")], FromNames::Absent);
}

}  // namespace
}  // namespace kv::test
