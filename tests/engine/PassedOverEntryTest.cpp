// Entries the walk passes over: why (a link that leads nowhere, or an entry that cannot
// be read), and how the passes count them: a link to nothing is skipped like a FIFO; an
// entry a copy pass cannot read is a failed file with its error.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "EngineFixture.h"
#include "engine/walk/FileScan.h"
#include "engine/walk/WalkEntry.h"

namespace kv::test {
namespace {

// One entry as the walk's stats left it, with the verdict expected. If the first stat failed,
// firstErr decides and linkErr stays 0; if it found a link, firstErr is 0 and linkErr decides.
struct EntryCase {
  const char* name;
  unsigned char type;  // as the listing gives it
  int firstErr;        // of the first stat
  bool firstIsLink;    // the first stat found a link (a listing without types)
  int linkErr;         // of the stat through that link
  PassedOver why;
  const char* line;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class PassedOverVerdict : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PassedOverVerdict, ReasonAndLine) {
  const EntryCase& c = GetParam();
  WalkEntry e;
  e.name = "entry";
  e.type = c.type;
  // The stat results are filled in by hand, so the case needs no real /r/entry and an error such
  // as EIO can be tested without a failing disk.
  e.statted = true;
  e.first.err = c.firstErr;
  if (c.firstIsLink) {
    e.first.mode = S_IFLNK | 0777;
    e.linkStatted = true;
    e.link.err = c.linkErr;
  }
  std::string notice;
  // No row expects Special or an error of 0, so a verdict that leaves why or err unset fails the
  // checks below.
  PassedOver why = PassedOver::Special;
  int err = 0;
  EXPECT_EQ(JudgeWalkEntry(e, "/r/entry", false, WalkRules{}, &notice, &why, &err), EntryVerdict::Notice);
  EXPECT_EQ(why, c.why);
  // The error handed out is that of the stat that failed: ELOOP comes from firstErr in LinkLoop
  // but from linkErr in UntypedLinkLoop, where firstErr is 0.
  EXPECT_EQ(err, c.firstIsLink ? c.linkErr : c.firstErr);
  // rfind from position 0 can match only at the start, so this tests a prefix and leaves open what
  // follows the path.
  EXPECT_EQ(notice.rfind(std::string(c.line) + "/r/entry", 0), 0u) << notice;
}

constexpr const char* kNoTarget = "Verknüpfung ohne Ziel übersprungen: ";
constexpr const char* kUnreadable = "Datei nicht lesbar: ";

// ENOENT, ENOTDIR and ELOOP show that a link has no target; EACCES and EIO leave that open and
// give Unreadable, also for an entry not known to be a link.
INSTANTIATE_TEST_SUITE_P(
    Entries, PassedOverVerdict,
    ::testing::Values(
        EntryCase{"DanglingLink", DT_LNK, ENOENT, false, 0, PassedOver::LinkNoTarget, kNoTarget},
        EntryCase{"LinkThroughAFile", DT_LNK, ENOTDIR, false, 0, PassedOver::LinkNoTarget, kNoTarget},
        EntryCase{"LinkLoop", DT_LNK, ELOOP, false, 0, PassedOver::LinkNoTarget, kNoTarget},
        // What the link leads to cannot be looked at: not known to lead nowhere.
        EntryCase{"LinkIntoAClosedFolder", DT_LNK, EACCES, false, 0, PassedOver::Unreadable, kUnreadable},
        EntryCase{"LinkWithAnIoError", DT_LNK, EIO, false, 0, PassedOver::Unreadable, kUnreadable},
        EntryCase{"UntypedDanglingLink", DT_UNKNOWN, 0, true, ENOENT, PassedOver::LinkNoTarget, kNoTarget},
        EntryCase{"UntypedLinkLoop", DT_UNKNOWN, 0, true, ELOOP, PassedOver::LinkNoTarget, kNoTarget},
        EntryCase{"UntypedLinkIntoAClosedFolder", DT_UNKNOWN, 0, true, EACCES, PassedOver::Unreadable,
                  kUnreadable},
        EntryCase{"FileWithAnIoError", DT_REG, EIO, false, 0, PassedOver::Unreadable, kUnreadable},
        EntryCase{"UntypedEntryWithoutAccess", DT_UNKNOWN, EACCES, false, 0, PassedOver::Unreadable, kUnreadable}),
    [](const ::testing::TestParamInfo<EntryCase>& row) { return std::string(row.param.name); });

struct CountCase {
  const char* name;
  PassMode mode;
  PassedOver why;
  int err;
  // True expects one error in both counters and no skip; false expects one skip and no error.
  bool failed;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// TestWithParam would bring in a second testing::Test beside the one EngineTest has, so only the
// parameter interface is added.
class PassedOverCounts : public EngineTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PassedOverCounts, SkippedOrFailed) {
  const CountCase& c = GetParam();
  engine.PassMode = c.mode;
  ASSERT_TRUE(engine.FileScan1.OnPassedOver);
  engine.FileScan1.OnPassedOver(tmp.Path("src/entry"), c.why, c.err);
  EXPECT_EQ(engine.Counted().SkipCount, c.failed ? 0 : 1);
  EXPECT_EQ(app.ErrorCount, c.failed ? 1 : 0);
  EXPECT_EQ(app.ErrorCountAll, c.failed ? 1 : 0);
  bool line = false;
  // The path and the reason are looked for inside one memo entry, line breaks included, so a
  // message split into several entries would not match.
  for (const std::string& l : app.Log.dxMemoErr)
    line = line || l.find("Kopieren \r\n  " + tmp.Path("src/entry") + "\r\nDie Datei ist nicht lesbar.") !=
                       std::string::npos;
  EXPECT_EQ(line, c.failed) << app.Log.dxMemoErr.Text();
}

// Unreadable fails a copy or two-way pass but counts as skipped in MirrorDelete, so the mode
// matters as well as the reason.
INSTANTIATE_TEST_SUITE_P(
    Passes, PassedOverCounts,
    ::testing::Values(CountCase{"CopyPassLinkToNothing", PassMode::Copy, PassedOver::LinkNoTarget, ENOENT, false},
                      CountCase{"CopyPassLinkLoop", PassMode::Copy, PassedOver::LinkNoTarget, ELOOP, false},
                      CountCase{"TwoWayPassLinkToNothing", PassMode::CopyBack, PassedOver::LinkNoTarget, ENOENT, false},
                      CountCase{"EveryFolderPassLinkToNothing", PassMode::CopyGroup, PassedOver::LinkNoTarget, ENOENT, false},
                      CountCase{"CopyPassSpecialFile", PassMode::Copy, PassedOver::Special, 0, false},
                      CountCase{"CopyPassFolderLink", PassMode::Copy, PassedOver::FolderLink, 0, false},
                      CountCase{"CopyPassUnreadable", PassMode::Copy, PassedOver::Unreadable, EACCES, true},
                      CountCase{"TwoWayPassUnreadable", PassMode::CopyBack, PassedOver::Unreadable, EIO, true},
                      CountCase{"DeletePassUnreadable", PassMode::MirrorDelete, PassedOver::Unreadable, EACCES, false}),
    [](const ::testing::TestParamInfo<CountCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kv::test
