// The program copies and mirrors a tree from the command line without a window, and
// saves the run's protocol files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileIo.h"
#include "platform/FileTimes.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class CopyRunEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KV_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "KV_BINARY_DIR not set";
    program = std::string(bin) + "/app/karveno";
    if (!FileExists(program)) GTEST_SKIP() << program << " not built";
    char tmpl[] = "/tmp/kv-copy-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    home = tmpl;
    fs::create_directories(home + "/run");
    ::chmod((home + "/run").c_str(), 0700);
    env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
           "XDG_RUNTIME_DIR=" + home + "/run", "TMPDIR=" + home, "PATH=/usr/bin:/bin"};
    src = home + "/src";
    dst = home + "/dst";
  }
  void TearDown() override {
    if (!home.empty()) fs::remove_all(home);
  }

  // Runs the program to its end; its exit status, or -1 when it did not end in time.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = home + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -2;
    for (int i = 0; i < 60 * 20; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  void Write(const std::string& path, const std::string& bytes, TDateTime when) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteFileAtomic(path, bytes).ok());
    ASSERT_TRUE(SetFileWriteTime(path, when).ok());
  }
  static std::string Read(const std::string& path) {
    std::string s;
    (void)ReadFileBytes(path, s);
    return s;
  }
  // The files below a folder (relative paths), sorted.
  static std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Protocol files written anywhere below the home.
  std::vector<std::string> Protocols(const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      const std::string n = e.path().filename().string();
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(e.path().string());
    }
    return out;
  }

  std::string program, home, src, dst;
  std::vector<std::string> env;
  const TDateTime t0 = EncodeDateTime(2024, 3, 4, 10, 0, 0);
};

TEST_F(CopyRunEndToEnd, CopiesATreeHeadlessAndSavesTheProtocol) {
  Write(src + "/a.txt", "aaa", t0);
  Write(src + "/sub/deeper/b.bin", std::string(100000, 'b'), t0);
  Write(src + "/sub/c.txt", "c", t0);
  ASSERT_EQ(Run({src, dst, "/kx", "/run"}), 0) << Read(home + "/stderr.txt");
  EXPECT_EQ(Tree(dst), Tree(src));
  for (const std::string& rel : Tree(src)) {
    EXPECT_EQ(Read(dst + "/" + rel), Read(src + "/" + rel)) << rel;
    FileTimesInfo a, b;
    ASSERT_TRUE(GetFileTimes(src + "/" + rel, a).ok());
    ASSERT_TRUE(GetFileTimes(dst + "/" + rel, b).ok());
    EXPECT_NEAR(a.write, b.write, 1e-6) << rel;
  }
  // The full protocol "..._V.LOG" and the job description ".log" of this run.
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u);
  EXPECT_NE(Read(full[0]).find("| Kopieren"), std::string::npos);
  EXPECT_EQ(Protocols(".log").size(), 1u);
}

TEST_F(CopyRunEndToEnd, MirrorsATree) {
  Write(src + "/keep.txt", "new", t0);
  Write(dst + "/keep.txt", "old", t0 - 1);
  Write(src + "/sub/n.txt", "n", t0);
  Write(dst + "/gone.txt", "g", t0);
  Write(dst + "/sub/gone2.txt", "g", t0);
  ASSERT_EQ(Run({src, dst, "/ks", "/run"}), 0) << Read(home + "/stderr.txt");
  EXPECT_EQ(Tree(dst), Tree(src));
  EXPECT_EQ(Read(dst + "/keep.txt"), "new");
}

}  // namespace
}  // namespace kv
