#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

namespace kv {
namespace {

// After an update replaced the program file, the program's own path (and so its INI
// and log names) is still the one it was started as.
TEST(Folders, ExecutablePathWithoutTheDeletedMark) {
  test::TempDir dir;
  const std::string real = dir.Path("prog (deleted)");
  ASSERT_TRUE(WriteFileAtomic(real, "x").ok());
  const struct {
    std::string link;
    std::string path;
  } cases[] = {
      {"/opt/kv/karveno", "/opt/kv/karveno"},
      {"/opt/kv/karveno (deleted)", "/opt/kv/karveno"},
      {"/opt/kv/kar veno (deleted) (deleted)", "/opt/kv/kar veno (deleted)"},
      {" (deleted)", " (deleted)"},
      {"", ""},
      {real, real},  // a name that really ends so
      {real + " (deleted)", real},
  };
  for (const auto& c : cases) EXPECT_EQ(ExecutablePathFromLink(c.link), c.path) << c.link;
  EXPECT_EQ(ExecutablePath().find(" (deleted)"), std::string::npos);
}

}  // namespace
}  // namespace kv
