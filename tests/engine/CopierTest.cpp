// The copier on its own, through its fault seam: what each failure comes back as.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "CopyFaults.h"
#include "EngineTestUtil.h"
#include "engine/walk/Copier.h"

using namespace kv;
using kv::test::FaultyCopyIo;
using kv::test::Pattern;
using kv::test::ReadFile;
using kv::test::TempDir;
using kv::test::WriteFile;

namespace {

// Copies a small real file once per table row, with a FaultyCopyIo between the copier and the
// system calls, and checks the result, stage, error and text that come back. Each row arms its
// fault after the files are written and before the copy starts. Unless the copy succeeds, the old
// target must keep its bytes. Cancelling is tested separately, because it arrives through a
// callback and not through a failing call.
struct OutcomeCase {
  const char* name;
  const char* source;  // names in the test folder; the source file is src.bin
  const char* target;
  std::function<void(FaultyCopyIo& io, const std::string& src)> fault;
  CopyResult result;
  CopyStage stage;
  int error;
};

// A real function and not an empty one, because the loop calls the fault unchecked and an empty
// std::function would throw.
void NoFault(FaultyCopyIo&, const std::string&) {}

}  // namespace

TEST(CopierOutcome, EachFailureComesBackAsItsResultStageAndError) {
  const OutcomeCase cases[] = {
      {"ok", "src.bin", "dst.bin", NoFault, CopyResult::Ok, CopyStage::None, 0},
      {"the source cannot be opened", "missing.bin", "dst.bin", NoFault, CopyResult::Failed, CopyStage::Source,
       ENOENT},
      {"a write fails: disk full", "src.bin", "dst.bin",
       [](FaultyCopyIo& io, const std::string&) {
         // Counted from zero, so this is the second write: part of the data has already been
         // written when the disk is full.
         io.failWrite = 1;
         io.error = ENOSPC;
       },
       CopyResult::Failed, CopyStage::Bytes, ENOSPC},
      {"the rename fails", "src.bin", "dst.bin",
       [](FaultyCopyIo& io, const std::string&) {
         io.failRename = 0;
         io.error = EACCES;
       },
       CopyResult::Failed, CopyStage::Name, EACCES},
      {"the flush fails", "src.bin", "dst.bin", [](FaultyCopyIo& io, const std::string&) { io.failFsync = 0; },
       CopyResult::Failed, CopyStage::Finish, EIO},
      {"the source changes while it is copied", "src.bin", "dst.bin",
       [](FaultyCopyIo& io, const std::string& src) {
         // Rewrites the source once, before the first write, from 3000 to 5000 bytes. No system
         // call fails, so the stage is Verify and the error 0.
         io.beforeWrite = [src](int n) {
           if (n == 0) WriteFile(src, Pattern(5000, 2));
         };
       },
       CopyResult::Failed, CopyStage::Verify, 0},
      {"onto itself", "src.bin", "src.bin", NoFault, CopyResult::Refused, CopyStage::None, 0},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string src = dir.Path("src.bin");
    const std::string dst = dir.Path("dst.bin");
    WriteFile(src, Pattern(3000));
    WriteFile(dst, "OLD");
    FaultyCopyIo io;
    c.fault(io, src);
    Copier copier;
    copier.SetCopyIo(&io);
    // Splits the 3000 bytes into several writes; in a single write, the fault on the second one
    // would never be reached.
    copier.BufferSize = 1000;
    const CopyOutcome outcome = copier.FastFileCopy(dir.Path(c.source), dir.Path(c.target), AttributeRule{});
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.ok(), c.result == CopyResult::Ok);
    // A failure says why; a refusal has no reason of its own.
    EXPECT_EQ(outcome.text.empty(), c.result != CopyResult::Failed);
    // In the row that copies onto itself, dst.bin is not involved and simply has to stay as it
    // was.
    EXPECT_EQ(ReadFile(dst), c.result == CopyResult::Ok ? Pattern(3000) : std::string("OLD"));
    copier.SetCopyIo(nullptr);
  }
}

TEST(CopierOutcome, ACancelledCopyHasNoReasonOfItsOwn) {
  TempDir dir;
  WriteFile(dir.Path("src.bin"), Pattern(3000));
  Copier copier;
  copier.BufferSize = 1000;
  // Stays false until the count reaches 2000 of the 3000 bytes, so the copy is stopped midway and
  // not before it begins.
  copier.OnEndeFile = [](std::int64_t, std::int64_t cnt, std::int64_t, bool& cancel) { cancel = cnt >= 2000; };
  const CopyOutcome outcome = copier.FastFileCopy(dir.Path("src.bin"), dir.Path("dst.bin"), AttributeRule{});
  EXPECT_EQ(outcome.result, CopyResult::Cancelled);
  EXPECT_EQ(outcome.stage, CopyStage::None);
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.text, "");
}
