// Deferred copies: the rename that refuses a name taken since the copy, and the walk's
// record standing in for a second reading of the source's attributes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CopyFaults.h"
#include "EngineTestUtil.h"
#include "engine/walk/Copier.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

// A file system that cannot refuse a taken name in the rename itself.
class NoNoReplaceIo : public FaultyCopyIo {
 public:
  int RenameNoReplace(int, const std::string&, int, const std::string&) override {
    errno = EINVAL;
    return -1;
  }
};

class Deferred : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.MakeDir("src");
    tmp.MakeDir("dst");
    scan.Batching.Defer = true;
    scan.OnCommitFailed = [this](const std::string& target, const CopyOutcome& outcome, const CommitNote&) {
      failures.push_back(target + " | " + outcome.text);
    };
  }
  void TearDown() override { scan.OnCommitFailed = nullptr; }
  std::string P(const std::string& rel) { return tmp.Path(rel); }
  bool Copy(const std::string& name) {
    const CopyOutcome outcome = scan.FastFileCopy(P("src/" + name), P("dst/" + name), AttributeRule{});
    if (!outcome.ok()) failure = outcome;
    return outcome.ok();
  }
  bool NoTempLeft() {
    for (const auto& n : SortedNames(P("dst")))
      if (IsTempFileName(n)) return false;
    return true;
  }

  TempDir tmp;
  Copier scan;
  CopyOutcome failure = CopyOutcome::Done();  // of the last copy that failed (none yet)
  std::vector<std::string> failures;
};

TEST_F(Deferred, ANewTargetIsRenamedOnlyWhereItsNameIsStillFree) {
  struct Case {
    const char* name;
    bool noReplaceSupported;  // false: the file system answers EINVAL, the copier looks itself
    const char* meanwhile;    // nullptr: the name stays free
    int failRename;           // -1: none
    const char* failure;      // the start of the reported text; nullptr: none
  };
  const Case cases[] = {
      {"free", true, nullptr, -1, nullptr},
      {"taken", true, "made meanwhile", -1, "Die Zieldatei wurde während des Kopierens geändert: "},
      {"rename fails", true, nullptr, 0, "Systemfehler: 13 "},
      {"free, no support", false, nullptr, -1, nullptr},
      {"taken, no support", false, "made meanwhile", -1, "Die Zieldatei wurde während des Kopierens geändert: "},
      {"rename fails, no support", false, nullptr, 0, "Systemfehler: 13 "},
  };
  for (const Case& c : cases) {
    FaultyCopyIo plain;
    NoNoReplaceIo limited;
    FaultyCopyIo& io = c.noReplaceSupported ? plain : limited;
    io.failRename = c.failRename;
    io.error = EACCES;
    scan.SetCopyIo(&io);
    failures.clear();
    WriteFile(P("src/") + c.name, std::string("copy of ") + c.name);
    ASSERT_TRUE(Copy(c.name)) << c.name;
    if (c.meanwhile) WriteFile(P("dst/") + c.name, c.meanwhile);
    EXPECT_EQ(scan.CommitCopies(), c.failure ? 1 : 0) << c.name;
    scan.SetCopyIo(nullptr);
    const std::string target = P("dst/") + c.name;
    if (!c.failure) {
      EXPECT_EQ(ReadFile(target), std::string("copy of ") + c.name) << c.name;
      EXPECT_TRUE(failures.empty()) << c.name;
    } else {
      ASSERT_EQ(failures.size(), 1u) << c.name;
      EXPECT_EQ(failures[0].rfind(target + " | " + c.failure, 0), 0u) << failures[0];
      EXPECT_EQ(FileExists(target), c.meanwhile != nullptr) << c.name;
      if (c.meanwhile) {
        EXPECT_EQ(ReadFile(target), c.meanwhile) << c.name;
      }
    }
    EXPECT_TRUE(NoTempLeft()) << c.name;
  }
}

TEST_F(Deferred, AFailedCopyAmongManyLeavesNoTempFile) {
  FaultyCopyIo io;
  scan.SetCopyIo(&io);
  const int n = 300;
  for (int i = 0; i < n; ++i) WriteFile(P("src/f" + std::to_string(i)), Pattern(2000, i));
  io.failWrite = 280;
  int failed = 0;
  for (int i = 0; i < n; ++i) failed += Copy("f" + std::to_string(i)) ? 0 : 1;
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(failure.stage, CopyStage::Bytes);
  EXPECT_EQ(failure.error, EIO);
  EXPECT_EQ(failure.text, SysFailureText(EIO));
  EXPECT_EQ(scan.CommitCopies(), 0);
  EXPECT_FALSE(FileExists(P("dst/f280")));
  EXPECT_EQ(SortedNames(P("dst")).size(), static_cast<std::size_t>(n - 1));
  EXPECT_TRUE(NoTempLeft());
  scan.SetCopyIo(nullptr);
}

// With the real system calls a full batch is made final on a thread of its own while the
// next one is copied; what it could not make final is reported on the copier's thread,
// when the next batch is full or the copies are made final.
TEST_F(Deferred, AFullBatchBecomesFinalBesideTheNextCopies) {
  struct Case {
    const char* name;
    bool rewriteFirst;  // the first file's target is written by someone else before its batch
    bool viaDestructor; // the copier goes instead of CommitCopies
  };
  const Case cases[] = {
      {"all final", false, false},
      {"a target written meanwhile stays", true, false},
      {"final when the copier goes", false, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.MakeDir("src");
    dir.MakeDir("dst");
    std::vector<std::string> reported;
    auto copier = std::make_unique<Copier>();
    copier->Batching.Defer = true;
    copier->Batching.Files = 3;
    copier->OnCommitFailed = [&](const std::string& target, const CopyOutcome&, const CommitNote&) {
      reported.push_back(target);
    };
    const int n = 10;
    for (int i = 0; i < n; ++i) WriteFile(dir.Path("src/f" + std::to_string(i)), Pattern(500 + i, i));
    WriteFile(dir.Path("dst/f0"), "old");
    for (int i = 0; i < n; ++i) {
      const std::string name = "f" + std::to_string(i);
      ASSERT_TRUE(copier->FastFileCopy(dir.Path("src/" + name), dir.Path("dst/" + name), AttributeRule{}).ok())
          << c.name;
      if (i == 0 && c.rewriteFirst) WriteFile(dir.Path("dst/f0"), "written meanwhile");
      // The first batch (f0-f2) is in flight after f2 and reported when f3-f5 are full.
      if (i == 2) {
        EXPECT_TRUE(reported.empty()) << c.name;
      }
    }
    const std::vector<std::string> expected =
        c.rewriteFirst ? std::vector<std::string>{dir.Path("dst/f0")} : std::vector<std::string>{};
    EXPECT_EQ(reported, expected) << c.name;
    if (c.viaDestructor) {
      copier->OnCommitFailed = nullptr;
      copier.reset();
    } else {
      EXPECT_EQ(copier->CommitCopies(), 0) << c.name;
      EXPECT_EQ(reported, expected) << c.name;
    }
    EXPECT_EQ(ReadFile(dir.Path("dst/f0")), c.rewriteFirst ? std::string("written meanwhile") : Pattern(500, 0))
        << c.name;
    for (int i = 1; i < n; ++i) EXPECT_EQ(ReadFile(dir.Path("dst/f" + std::to_string(i))), Pattern(500 + i, i)) << c.name;
    EXPECT_EQ(SortedNames(dir.Path("dst")).size(), static_cast<std::size_t>(n)) << c.name;  // no temporary file left
  }
}

TEST(WalkedRecord, StandsInForTheSourcesAttributesOnlyWhileTheSourceIsAsWalked) {
  TempDir tmp;
  const std::string src = tmp.Path("src.bin"), dst = tmp.Path("dst.bin");
  WriteFile(src, "content");
  struct stat st {};
  ASSERT_EQ(::stat(src.c_str(), &st), 0);
  FindRecord walked;
  walked.Name = "src.bin";
  walked.Mode = st.st_mode;
  walked.Size = st.st_size;
  walked.WriteTimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  // A record that says read-only where the file is not shows which reading was used.
  walked.Attributes = faReadOnly | faArchive;
  struct Case {
    const char* what;
    std::int64_t sizeDelta;
    StoredAttributes walkRead;
    int expected;
  };
  const Case cases[] = {
      {"as walked", 0, StoredAttributes::Read, faReadOnly | faArchive},
      {"changed since the walk", 1, StoredAttributes::Read, faArchive},
      {"walk without the stored bits", 0, StoredAttributes::Skip, faArchive},
  };
  for (const Case& c : cases) {
    FindRecord r = walked;
    r.Size += c.sizeDelta;
    Copier scan;
    // The record is handed on only where it holds the stored bits (as the engine does).
    const CopyOutcome copied = c.walkRead == StoredAttributes::Read ? scan.FastFileCopy(src, dst, AttributeRule{}, r)
                                                                    : scan.FastFileCopy(src, dst, AttributeRule{});
    ASSERT_TRUE(copied.ok()) << c.what;
    EXPECT_EQ(GetDosAttributes(dst), c.expected) << c.what;
    EXPECT_EQ(ReadFile(dst), "content") << c.what;
    ::chmod(dst.c_str(), 0644);
  }
}

}  // namespace
}  // namespace kv::test
