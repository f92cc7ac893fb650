// The password files that earlier versions gave mount.cifs, and that a run killed during
// the mount left behind, are removed at the next start: in the private folder under
// $XDG_RUNTIME_DIR and in the one under the temp folder (a start from cron has no
// runtime folder). Nothing else there is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/CifsMount.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(LeftCredentialFiles, TheNextStartRemovesThemAndNothingElse) {
  test::TempDir tmp;
  const std::string runtime = tmp.Path("run") + "/karveno";
  const std::string temp = tmp.Path("tmp") + "/karveno-" + std::to_string(::getuid());
  fs::create_directories(runtime);
  fs::create_directories(temp);
  fs::create_directories(tmp.Path("elsewhere"));
  const test::EnvGuard run("XDG_RUNTIME_DIR", tmp.Path("run"));
  const test::EnvGuard tmpdir("TMPDIR", tmp.Path("tmp"));
  ASSERT_TRUE(WriteFileAtomic(tmp.Path("elsewhere/cred-target"), "keep"));
  struct Row {
    const char* name;
    std::string path;
    bool link = false;
    bool gone;
  };
  const Row rows[] = {
      {"one in the runtime folder", runtime + "/cred-Ab3xZ9", false, true},
      {"one in the temp folder", temp + "/cred-Qq1234", false, true},
      {"a name that is no such file's", runtime + "/cred-Ab3xZ", false, false},
      {"another kind of file", runtime + "/capture-Ab3xZ9", false, false},
      {"a link under such a name", temp + "/cred-Link01", true, false},
  };
  for (const Row& r : rows) {
    if (r.link)
      ASSERT_EQ(::symlink(tmp.Path("elsewhere/cred-target").c_str(), r.path.c_str()), 0) << r.name;
    else
      ASSERT_TRUE(WriteFileAtomic(r.path, "username=anna\npassword=geheim\n")) << r.name;
  }
  RemoveLeftCredentialFiles();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(!fs::exists(fs::symlink_status(r.path)), r.gone);
  }
  EXPECT_TRUE(fs::exists(tmp.Path("elsewhere/cred-target")));
}

}  // namespace
}  // namespace kv
