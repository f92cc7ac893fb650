// Copies that become final in batches: one flush per batch, nothing under a target's
// name before its batch is flushed, and a failed flush makes nothing final.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "CopyFaults.h"
#include "EngineTestUtil.h"
#include "engine/walk/Copier.h"
#include "platform/FileIo.h"
#include "platform/Termination.h"

namespace kv::test {
namespace {

class CommitBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    scan.SetCopyIo(&io);
    scan.Batching.Defer = true;
    scan.OnCommitFailed = [this](const std::string& target, const CopyOutcome& outcome, const CommitNote&) {
      failures.push_back(target + " | " + outcome.text);
      outcomes.push_back(outcome);
    };
  }
  void TearDown() override { scan.OnCommitFailed = nullptr; }
  std::string P(const std::string& rel) { return tmp.Path(rel); }
  bool Copy(const std::string& name) {
    return scan.FastFileCopy(P("src/" + name), P("dst/" + name), AttributeRule{}).ok();
  }

  TempDir tmp;
  FaultyCopyIo io;
  Copier scan;
  std::vector<std::string> failures;
  std::vector<CopyOutcome> outcomes;
};

TEST_F(CommitBatch, OneFlushPerBatchAndNothingFinalBefore) {
  tmp.MakeDir("src");
  tmp.MakeDir("dst");
  for (int i = 0; i < 5; ++i) WriteFile(P("src/f" + std::to_string(i)), Pattern(3000, i));
  WriteFile(P("dst/f0"), "old");
  scan.Batching.Files = 2;
  ASSERT_TRUE(Copy("f0"));
  // Complete, but not yet final: the old target is untouched.
  EXPECT_EQ(ReadFile(P("dst/f0")), "old");
  EXPECT_EQ(scan.PendingCopies(), 1u);
  for (int i = 1; i < 5; ++i) ASSERT_TRUE(Copy("f" + std::to_string(i)));
  EXPECT_EQ(io.syncs, 2);   // two full batches
  EXPECT_EQ(io.fsyncs, 0);  // no flush per file
  EXPECT_FALSE(FileExists(P("dst/f4")));
  EXPECT_EQ(scan.CommitCopies(), 0);
  EXPECT_EQ(io.syncs, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadFile(P("dst/f" + std::to_string(i))), Pattern(3000, i)) << i;
  EXPECT_EQ(SortedNames(P("dst")).size(), 5u);  // no temporary file left
  EXPECT_TRUE(failures.empty());
}

TEST_F(CommitBatch, AFailedFlushMakesNothingFinal) {
  tmp.MakeDir("src");
  tmp.MakeDir("dst");
  WriteFile(P("src/a"), "new a");
  WriteFile(P("src/b"), "new b");
  WriteFile(P("dst/a"), "old a");
  io.allSyncsFail = true;
  // The file system's flush fails: each file is flushed on its own.
  ASSERT_TRUE(Copy("a"));
  EXPECT_EQ(scan.CommitCopies(), 0);
  EXPECT_EQ(ReadFile(P("dst/a")), "new a");
  EXPECT_EQ(io.fsyncs, 1);
  // That fails as well: the old target stays and the copy is reported.
  io.allFsyncsFail = true;
  WriteFile(P("dst/a"), "old a");
  ASSERT_TRUE(Copy("a"));
  ASSERT_TRUE(Copy("b"));
  EXPECT_EQ(scan.CommitCopies(), 2);
  EXPECT_EQ(ReadFile(P("dst/a")), "old a");
  EXPECT_FALSE(FileExists(P("dst/b")));
  EXPECT_EQ(SortedNames(P("dst")), std::vector<std::string>{"a"});
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].rfind(P("dst/a") + " | Systemfehler: 5 ", 0), 0u) << failures[0];
}

TEST_F(CommitBatch, AFailureKeepsItsStageAndErrorCode) {
  struct Case {
    const char* name;
    std::function<void()> fault;  // after the copy, before its batch
    CopyStage stage;
    int error;
  };
  const Case cases[] = {
      {"the flush fails",
       [this] {
         io.allSyncsFail = true;
         io.allFsyncsFail = true;
       },
       CopyStage::Finish, EIO},
      {"the rename fails",
       [this] {
         io.failRename = io.renames;
         io.error = EACCES;
       },
       CopyStage::Name, EACCES},
      {"the target was written meanwhile", [this] { WriteFile(P("dst/a"), "written meanwhile"); },
       CopyStage::Name, 0},
  };
  tmp.MakeDir("src");
  tmp.MakeDir("dst");
  WriteFile(P("src/a"), "new a");
  for (const Case& c : cases) {
    WriteFile(P("dst/a"), "old a");
    outcomes.clear();
    ASSERT_TRUE(Copy("a")) << c.name;
    c.fault();
    EXPECT_EQ(scan.CommitCopies(), 1) << c.name;
    io.allSyncsFail = io.allFsyncsFail = false;
    io.failRename = -1;
    io.error = EIO;
    ASSERT_EQ(outcomes.size(), 1u) << c.name;
    EXPECT_TRUE(outcomes[0].failed()) << c.name;
    EXPECT_EQ(outcomes[0].stage, c.stage) << c.name;
    EXPECT_EQ(outcomes[0].error, c.error) << c.name;
    EXPECT_FALSE(outcomes[0].text.empty()) << c.name;
    EXPECT_NE(ReadFile(P("dst/a")), "new a") << c.name;
  }
}

TEST_F(CommitBatch, OnceTheProgramEndsEachFileIsFlushedOnItsOwn) {
  // After a termination signal the flush of the whole file system could wait for what
  // other programs wrote: the batch's own files are flushed instead, and made final.
  tmp.MakeDir("src");
  tmp.MakeDir("dst");
  WriteFile(P("src/a"), "new a");
  WriteFile(P("src/b"), "new b");
  ASSERT_TRUE(Copy("a"));
  ASSERT_TRUE(Copy("b"));
  NotifyTermination();
  const int failed = scan.CommitCopies();
  ClearTerminationForTesting();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(io.syncs, 0);
  EXPECT_EQ(io.fsyncs, 2);
  EXPECT_EQ(ReadFile(P("dst/a")), "new a");
  EXPECT_EQ(ReadFile(P("dst/b")), "new b");
  EXPECT_EQ(SortedNames(P("dst")), (std::vector<std::string>{"a", "b"}));
}

TEST_F(CommitBatch, ATargetWrittenMeanwhileIsNotReplaced) {
  // Between the copy and the end of its batch someone else writes the target: that
  // newer file stays and the copy is reported; an untouched or removed target is
  // replaced as usual.
  struct Case {
    const char* name;
    const char* oldTarget;  // nullptr: no target before the copy
    const char* meanwhile;  // nullptr: untouched; "": removed
    bool replaced;
  };
  const Case cases[] = {
      {"untouched", "old", nullptr, true},
      {"rewritten", "old", "edited by hand", false},
      {"same size", "old", "new", false},
      {"removed", "old", "", true},
      {"appeared", nullptr, "made meanwhile", false},
  };
  tmp.MakeDir("src");
  tmp.MakeDir("dst");
  for (const Case& c : cases) {
    WriteFile(P("src/") + c.name, std::string("copy of ") + c.name);
    if (c.oldTarget) {
      WriteFile(P("dst/") + c.name, c.oldTarget);
      SetMtime(P("dst/") + c.name, 2020, 1, 1, 10, 0, 0);
    }
    ASSERT_TRUE(Copy(c.name)) << c.name;
    if (c.meanwhile && *c.meanwhile) WriteFile(P("dst/") + c.name, c.meanwhile);
    if (c.meanwhile && !*c.meanwhile) {
      ASSERT_EQ(::unlink((P("dst/") + c.name).c_str()), 0);
    }
  }
  EXPECT_EQ(scan.CommitCopies(), 3);
  for (const Case& c : cases) {
    const std::string expected = c.replaced ? std::string("copy of ") + c.name : std::string(c.meanwhile);
    EXPECT_EQ(ReadFile(P("dst/") + c.name), expected) << c.name;
  }
  EXPECT_EQ(SortedNames(P("dst")).size(), std::size(cases));  // no temporary file left
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("Die Zieldatei wurde während des Kopierens geändert: " + P("dst/rewritten")),
            std::string::npos)
      << failures[0];
}

TEST_F(CommitBatch, PendingCopiesBecomeFinalWhenTheCopierGoes) {
  tmp.MakeDir("src");
  tmp.MakeDir("dst");
  WriteFile(P("src/a"), "a");
  {
    Copier other;
    other.Batching.Defer = true;
    ASSERT_TRUE(other.FastFileCopy(P("src/a"), P("dst/a"), AttributeRule{}).ok());
    EXPECT_FALSE(FileExists(P("dst/a")));
  }
  EXPECT_EQ(ReadFile(P("dst/a")), "a");
}

}  // namespace
}  // namespace kv::test
