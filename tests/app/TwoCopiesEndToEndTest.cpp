// Two copies of the program of one user on one target, as a cron job and a login
// session run them: each has its own runtime folder (or none), so neither sees the
// other there. The one that starts second must leave the other's temporary files alone.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

class TwoCopies : public test::ProgramRunTest {
 protected:
  // The temporary files in dst.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(home + "/dst", ec))
      if (IsTempFileName(e.path().filename().string())) out.push_back(e.path().string());
    return out;
  }
};

TEST_F(TwoCopies, ASecondCopyLeavesTheTemporaryFilesOfARunningOneAlone) {
  struct Case {
    const char* name;
    const char* runtime;  // of the second copy; nullptr: none, as under cron
  };
  const Case cases[] = {{"another runtime folder", "/run2"}, {"no runtime folder", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home + "/dst");
    std::filesystem::create_directories(home + "/srcA");
    std::filesystem::create_directories(home + "/srcB");
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(WriteFileAtomic(home + "/srcA/a" + std::to_string(i) + ".bin", std::string(64 * 1024, 'a' + i)));
    ASSERT_TRUE(WriteFileAtomic(home + "/srcB/b.txt", "second copy"));

    // The first copy waits after each chunk, so that its copies stay under their
    // temporary names for a while; it is stopped while one of them is there.
    const pid_t first = Spawn({home + "/srcA", home + "/dst", "/kx", "/JCP=200", "/run"});
    ASSERT_GT(first, 0);
    std::vector<std::string> held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (held.empty() && std::chrono::steady_clock::now() < deadline) {
      if (TempFiles().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      ASSERT_EQ(::kill(first, SIGSTOP), 0);
      held = TempFiles();  // what is there now stays while the first copy is stopped
      if (held.empty()) {
        ASSERT_EQ(::kill(first, SIGCONT), 0);
      }
    }
    ASSERT_FALSE(held.empty()) << "no temporary file of the first copy seen\n" << Stderr();

    // The second copy, on the same target, to its end.
    std::vector<std::string> own = env;
    for (auto it = own.begin(); it != own.end();) {
      if (it->rfind("XDG_RUNTIME_DIR=", 0) == 0) {
        it = own.erase(it);
      } else {
        ++it;
      }
    }
    if (c.runtime) {
      std::filesystem::create_directories(home + c.runtime);
      std::filesystem::permissions(home + c.runtime, std::filesystem::perms::owner_all);
      own.push_back("XDG_RUNTIME_DIR=" + home + c.runtime);
    }
    own.swap(env);
    const int second = Run({home + "/srcB", home + "/dst", "/kx", "/run"});
    own.swap(env);
    EXPECT_EQ(second, 0) << Stderr();
    for (const std::string& t : held) EXPECT_TRUE(PathExists(t)) << t;

    ASSERT_EQ(::kill(first, SIGCONT), 0);
    EXPECT_EQ(Wait(first, 300), 0) << Stderr();
    for (int i = 0; i < 4; ++i) {
      const std::string n = "a" + std::to_string(i) + ".bin";
      EXPECT_TRUE(Read(home + "/dst/" + n) == Read(home + "/srcA/" + n)) << n;  // no 64 KB in the message
    }
    EXPECT_EQ(Read(home + "/dst/b.txt"), "second copy");
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(Stderr().find("Systemfehler"), std::string::npos) << Stderr();
  }
}

}  // namespace
}  // namespace kv
