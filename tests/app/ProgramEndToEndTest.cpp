// Runs the built program as a user would, without a display, in a home of its own.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "jobs/lifecycle/InstanceLock.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

class ProgramEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The test computes the program's lock paths with the program's runtime folder.
    runtime.Set(home + "/run");
    file = home + "/jobs.kvc";
  }

  // True once another process holds the job file's "/check" lock.
  bool LockHeldElsewhere() {
    const int fd = ::open(InstanceLockPath(file).c_str(), O_RDWR);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }

  std::string file;
  test::EnvGuard runtime{"XDG_RUNTIME_DIR"};
};

TEST_F(ProgramEndToEnd, SwitchesAreSavedAndStopEndsTheProgram) {
  // A start with a run switch makes no job file: a new one begins as an empty file.
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  ASSERT_EQ(Run({file, "/XFS=5", "/Q=/tmp/a", "/Z=/tmp/b", "/stop"}), 0) << Stderr();
  const IniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("job0", "diffSekunden_Value", 0), 5);
  EXPECT_EQ(ini.ReadString("job0", "SuchPfad_Text", ""), "/tmp/a");
  EXPECT_EQ(ini.ReadString("job0", "ZielPfad_Text", ""), "/tmp/b");
  // The same from the environment variable.
  ASSERT_EQ(Run({file}, "karveno=/XFS=8 /Z=/srv/start/stop /stop"), 0) << Stderr();
  EXPECT_EQ(IniFile(file).ReadInteger("job0", "diffSekunden_Value", 0), 8);
  EXPECT_EQ(IniFile(file).ReadString("job0", "ZielPfad_Text", ""), "/srv/start/stop");
}

TEST_F(ProgramEndToEnd, JobFileThatCannotBeMadeEndsWithAnError) {
  ASSERT_TRUE(WriteFileAtomic(home + "/plain", "x"));
  // The window start makes a missing job file; a start with a run switch never does.
  EXPECT_EQ(Run({home + "/plain/sub/jobs.kvc"}, "QT_QPA_PLATFORM=offscreen"), 1);
  EXPECT_NE(Stderr().find("Die erforderliche INI Datei"), std::string::npos) << Stderr();
}

TEST_F(ProgramEndToEnd, ForeignFileIsLeftAloneAndReported) {
  const std::string foreign = home + "/bild.kvc";
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  ASSERT_TRUE(WriteFileAtomic(foreign, bytes));
  EXPECT_EQ(Run({foreign, "/XFS=5", "/stop"}), 2);
  EXPECT_EQ(Read(foreign), bytes);
  EXPECT_NE(Stderr().find("keine Textdatei"), std::string::npos) << Stderr();
}

TEST_F(ProgramEndToEnd, TemporaryJobFileOfTheTwoArgumentFormIsDeleted) {
  std::filesystem::create_directories(home + "/src");
  ASSERT_EQ(Run({home + "/src", home + "/dst", "/stop"}), 0) << Stderr();
  for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/run"))
    EXPECT_NE(e.path().extension(), ".TMP") << e.path();
}

TEST_F(ProgramEndToEnd, SecondCopyWithCheckDoesNothingAndHaltClosesTheFirst) {
  std::filesystem::create_directories(home + "/src");
  ASSERT_TRUE(WriteFileAtomic(file, MonitorJobFile(home + "/src", home + "/dst")));
  ASSERT_EQ(Run({file, "/stop"}), 0);
  // Without a display a copy that stays open needs something to wait for: the automatic
  // mode with a folder monitor.
  const pid_t first = Spawn({file, "/check", "/time"});
  ASSERT_GT(first, 0);
  for (int i = 0; i < 400 && !LockHeldElsewhere(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(LockHeldElsewhere()) << Stderr();
  const std::string before = Read(file);
  EXPECT_EQ(Run({file, "/check", "/XFS=9", "/run"}), 3);
  EXPECT_EQ(Read(file), before);
  EXPECT_NE(Stderr().find("/check"), std::string::npos);
  // "/halt" closes every other copy, then itself.
  EXPECT_EQ(Run({"/halt"}), 0) << Stderr();
  EXPECT_EQ(Wait(first, 30), 0);
}

TEST_F(ProgramEndToEnd, TerminationSignalRunsTheClosingSequence) {
  // The automatic mode waits for its folder monitor until the signal comes.
  std::filesystem::create_directories(home + "/src");
  ASSERT_TRUE(WriteFileAtomic(file, MonitorJobFile(home + "/src", home + "/dst")));
  const pid_t pid = Spawn({file, "/time"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForStderr(kWaitingLine)) << Stderr();
  // The closing sequence closes the channel to the other copies, which removes its socket.
  const std::string socket = home + "/run/karveno/instances/" + std::to_string(pid) + ".sock";
  ASSERT_TRUE(PathExists(socket));
  // The signal is the program's once its handler is in place (before that it would end
  // the process without the closing sequence).
  ASSERT_TRUE(WaitUntilCatches(pid, SIGTERM)) << Stderr();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 30), 0) << Stderr();
  EXPECT_FALSE(PathExists(socket));
}

// Without a window the automatic mode that has nothing to wait for ends, after its
// lines, instead of waiting unseen for ever; its temporary job file goes with it.
TEST_F(ProgramEndToEnd, AutomaticModeWithNothingToWaitForEnds) {
  std::filesystem::create_directories(home + "/src");
  EXPECT_EQ(Run({home + "/src", home + "/dst", "/kx", "/time"}), 6) << Stderr();
  for (const char* line : {"Achtung, es wurde kein aktiver Zeitsteuerungsauftrag gefunden!",
                           "Programm wurde angehalten.", "Die Automatik hat nichts zu planen und endet"})
    EXPECT_NE(Stderr().find(line), std::string::npos) << line << "\n" << Stderr();
  for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/run"))
    EXPECT_NE(e.path().extension(), ".TMP") << e.path();
  EXPECT_EQ(Stderr().find(kWaitingLine), std::string::npos);
}

TEST_F(ProgramEndToEnd, SourceAndTargetAfterTheJobFileSwitch) {
  std::filesystem::create_directories(home + "/src");
  ASSERT_TRUE(WriteFileAtomic(home + "/src/a.txt", "a"));
  // Source and target after "/INI=" go into that job file; nothing is made below its name.
  // A run switch never creates a job file, so it starts as an empty file.
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  ASSERT_EQ(Run({"/INI=" + file, home + "/src", home + "/dst", "/stop"}), 0) << Stderr();
  EXPECT_EQ(IniFile(file).ReadString("job0", "SuchPfad_Text", ""), home + "/src");
  EXPECT_EQ(IniFile(file).ReadString("job0", "ZielPfad_Text", ""), home + "/dst");

  // A lone path has no place: the start ends with an error and makes nothing.
  const std::string other = home + "/other.kvc";
  EXPECT_EQ(Run({"/INI=" + other, home + "/src", "/stop"}), 1);
  EXPECT_NE(Stderr().find("ist kein Schalter"), std::string::npos) << Stderr();
  EXPECT_FALSE(PathExists(other));
}

TEST_F(ProgramEndToEnd, TerminationSignalEndsALongPauseAtOnce) {
  // A pause of 24 days after each chunk: the signal must not wait for it.
  std::filesystem::create_directories(home + "/src");
  ASSERT_TRUE(WriteFileAtomic(home + "/src/a.txt", "first"));
  ASSERT_TRUE(WriteFileAtomic(home + "/src/b.txt", "second"));
  const pid_t pid = Spawn({home + "/src", home + "/dst", "/kx", "/JCP=2147483647", "/run"});
  ASSERT_GT(pid, 0);
  // The first file's copy waits in its pause, still under its temporary name.
  auto tempFiles = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(home + "/dst", ec))
      n += IsTempFileName(e.path().filename().string()) ? 1 : 0;
    return n;
  };
  for (int i = 0; i < 2400 && tempFiles() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GT(tempFiles(), 0) << Stderr();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // Interrupted during a run: status 5. The pause lasts 24 days, so an end within the
  // bound (far above what a busy machine needs) shows that the signal did not wait for it.
  EXPECT_EQ(Wait(pid, 120), 5) << Stderr();
  // No partial target: what is there is complete, and no temporary file is left.
  EXPECT_EQ(tempFiles(), 0);
  for (const char* name : {"a.txt", "b.txt"}) {
    const std::string target = home + "/dst/" + name;
    if (PathExists(target)) {
      EXPECT_EQ(Read(target), Read(home + "/src/" + name)) << name;
    }
  }
}

}  // namespace
}  // namespace kv
