// The program installed as a user installs it ("cmake --install" into a scratch prefix)
// and run from there: it finds its window module and the SEPA library in lib/karveno of
// that prefix (not in the build tree), runs its jobs, and writes nothing into the prefix.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunTest.h"
#include "SepaJob.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// What lies below a folder: each path with its type, size, mode and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    out[it->path().string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

class InstalledProgram : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    prefix = home + "/prefix";
    const std::string log = home + "/install.txt";
    // Stripped, as a package installs it: a sanitizer build's debug information would
    // make each scratch prefix a few hundred megabytes.
    const std::string command = std::string("'") + KV_CMAKE_COMMAND + "' --install '" + std::getenv("KV_BINARY_DIR") +
                                "' --strip --prefix '" + prefix + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Read(log);
    program = prefix + "/bin/karveno";
    before = Snapshot(prefix);
    ASSERT_FALSE(before.empty());
  }
  void TearDown() override {
    if (!prefix.empty()) {
      EXPECT_EQ(Snapshot(prefix), before) << "a run wrote into the prefix; stderr: " << Stderr();
    }
    ProgramRunTest::TearDown();
  }

  std::string prefix;
  std::map<std::string, std::string> before;
};

TEST_F(InstalledProgram, EveryFileIsInItsGnuFolder) {
  for (const char* path :
       {"bin/karveno", "lib/karveno/karveno-window.so", "lib/karveno/karveno-data.so", "lib/karveno/karveno-net.so",
        "lib/karveno/karveno-crypto.so", "lib/karveno/libkvsepa.so",
        "share/applications/karveno.desktop", "share/icons/hicolor/scalable/apps/karveno.svg",
        "share/mime/packages/karveno.xml", "share/man/man1/karveno.1.gz", "share/doc/karveno/README.md",
        "share/doc/karveno/karveno.pdf", "share/doc/karveno/copyright", "share/doc/karveno/changelog.gz",
        "share/doc/karveno/examples/sample.kvc",
        "share/doc/karveno/examples/run-sample.sh"})
    EXPECT_TRUE(FileExists(prefix + "/" + path)) << path;
  // The program and the sample's script can be run.
  for (const char* path : {"bin/karveno", "share/doc/karveno/examples/run-sample.sh"})
    EXPECT_EQ(::access((prefix + "/" + path).c_str(), X_OK), 0) << path;
  // The lintian overrides belong to the package only (scripts/check-package.sh finds
  // them there), not to an install into a prefix.
  EXPECT_FALSE(FileExists(prefix + "/share/lintian/overrides/karveno"));
  // Nothing of the build tree is left beside the program.
  EXPECT_FALSE(FileExists(prefix + "/bin/karveno-window.so"));
  EXPECT_FALSE(FileExists(prefix + "/bin/karveno-data.so"));
  EXPECT_FALSE(FileExists(prefix + "/bin/karveno-net.so"));
  EXPECT_FALSE(FileExists(prefix + "/bin/karveno-crypto.so"));
  EXPECT_FALSE(FileExists(prefix + "/bin/libkvsepa.so"));
}

// The installed example runs the program of its own prefix, with nothing but the
// system's folders on PATH and no KV_PROGRAM.
TEST_F(InstalledProgram, TheExampleRunsTheProgramBesideIt) {
  const std::string sample = home + "/sample";
  program = "/bin/bash";
  ASSERT_EQ(Run({prefix + "/share/doc/karveno/examples/run-sample.sh"}, "KV_SAMPLE_DIR=" + sample), 0)
      << Stderr() << Stdout();
  EXPECT_NE(Stdout().find("Auftragsdatei: " + sample + "/Beispiel.kvc"), std::string::npos) << Stdout();
  for (const char* file : {"/Notizen.txt", "/Briefe/Anfrage.txt", "/Bilder/Film.mp4"})
    EXPECT_EQ(Read(sample + "/Ziel" + file), Read(sample + "/Quelle" + file)) << file;
  EXPECT_FALSE(FileExists(sample + "/Ziel/Briefe/Alt.txt"));
}

// A job whose program before each file is the SEPA conversion: the installed program
// loads the library of the prefix (its protocol names it) and copies the file.
TEST_F(InstalledProgram, ARunUsesTheSepaLibraryOfThePrefix) {
  ASSERT_TRUE(test::MakeSepaFolders(home));
  const std::string payments = home + "/sepa/zahlungen.txt";
  ASSERT_TRUE(WriteFileAtomic(payments, test::kOnePaymentLine).ok());
  const std::string job = home + "/jobs.kvc";
  ASSERT_TRUE(WriteFileAtomic(job, test::SepaJobText(home, payments)).ok());
  ASSERT_EQ(Run({job, "/run"}), 0) << Stderr();
  EXPECT_TRUE(FileExists(home + "/sepa/zahlungen.xml")) << Stderr();
  EXPECT_TRUE(FileExists(home + "/dst/a.txt"));
  std::string protocols;
  for (const auto& e : fs::directory_iterator(home + "/sepa"))
    if (e.path().extension() == ".log") protocols += Read(e.path().string());
  EXPECT_NE(protocols.find("Sepa-Dll :" + prefix + "/lib/karveno/libkvsepa.so"), std::string::npos) << protocols;
}

// A start with a window maps the window module of the prefix, and the data module its
// data page uses.
TEST_F(InstalledProgram, TheWindowModuleComesFromThePrefix) {
  fs::create_directories(home + "/src");
  const pid_t pid = Spawn({home + "/src", home + "/dst"}, "QT_QPA_PLATFORM=offscreen");
  ASSERT_GT(pid, 0);
  const std::string module = prefix + "/lib/karveno/karveno-window.so";
  const std::string data = prefix + "/lib/karveno/karveno-data.so";
  auto mapped = [&] {
    const std::string maps = Read("/proc/" + std::to_string(pid) + "/maps");
    return maps.find(module) != std::string::npos && maps.find(data) != std::string::npos;
  };
  const auto start = std::chrono::steady_clock::now();
  while (!mapped() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(mapped()) << Stderr();
  ASSERT_TRUE(WaitUntilCatches(pid, SIGTERM)) << Stderr();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 60), 0) << Stderr();
}

}  // namespace
}  // namespace kv
