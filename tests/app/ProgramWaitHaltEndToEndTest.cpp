// A run waits for a program after each file that would run ten minutes; a termination
// signal, Ctrl-C or "/halt" from a second copy ends the program's group and the run at
// once (status 5), and the protocol says how the program was ended.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

enum class HaltBy { Sigterm, Sigint, HaltCopy };

struct WaitHaltCase {
  const char* name;
  HaltBy by;
  const char* prologue;  // shell text before the program says it runs
  const char* end;       // how the line says the program was ended
};

class ProgramWaitHalt : public test::ProgramRunTest, public ::testing::WithParamInterface<WaitHaltCase> {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    marker = home + "/started";
    file = home + "/warten.kvc";
  }
  void TearDown() override {
    // Nothing the test started outlives it, whatever failed.
    if (pid > 0) (void)Wait(pid, 0);
    if (const pid_t group = ProgramGroup(); group > 0) ::kill(-group, SIGKILL);
    ProgramRunTest::TearDown();
  }

  // The program notes its process group, then waits ten minutes; the run waits for it
  // up to five (its end after the wait time on), so an unheeded halt still ends the test.
  void MakeJob(const std::string& prologue) {
    fs::create_directories(home + "/src");
    ASSERT_TRUE(WriteFileAtomic(home + "/src/a.txt", "a").ok());
    const std::string script = home + "/lang.sh";
    ASSERT_TRUE(WriteFileAtomic(script, "#!/bin/sh\n" + prologue +
                                            "\nread -r _ _ _ _ group _ < /proc/$$/stat\necho $group > " + marker +
                                            ".tmp && mv " + marker + ".tmp " + marker + "\nexec sleep 600\n")
                    .ok());
    fs::permissions(script, fs::perms::owner_all);
    const std::string job = "[JobList]\r\n0Warten=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + home +
                            "/src\r\nZielPfad_Text=" + home +
                            "/dst\r\nSaveLog_Checked=True\r\nSummeLog_Checked=True\r\nErrorLog_Checked=True\r\n"
                            "APND1_Checked=True\r\nAPNDPR_Text=" + script + "\r\nAPNDPP_Text=\r\n"
                            "APNDW_Checked=True\r\nAPNDZ_Value=300\r\nAPNDX_Checked=True\r\n\r\n"
                            "[common]\r\nFormVersion=0\r\n\r\n";
    ASSERT_TRUE(WriteFileAtomic(file, job).ok());
  }
  pid_t ProgramGroup() const {
    pid_t group = 0;
    std::istringstream(Read(marker)) >> group;
    return group;
  }
  // Up to two minutes for the marker (the program runs) or for the group to be gone.
  bool Started() const {
    for (int i = 0; i < 6000 && !FileExists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ProgramGroup() > 0;
  }
  static bool GroupGone(pid_t group) {
    for (int i = 0; i < 6000; ++i) {
      if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string marker, file;
  pid_t pid = -1;
};

TEST_P(ProgramWaitHalt, EndsTheProgramsGroupAndTheRun) {
  const WaitHaltCase& c = GetParam();
  MakeJob(c.prologue);
  if (HasFatalFailure()) return;
  pid = Spawn({file, "/run"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Started()) << Stderr();
  const pid_t group = ProgramGroup();
  switch (c.by) {
    case HaltBy::Sigterm: ASSERT_EQ(::kill(pid, SIGTERM), 0); break;
    case HaltBy::Sigint: ASSERT_EQ(::kill(pid, SIGINT), 0); break;
    case HaltBy::HaltCopy: EXPECT_EQ(Run({"/halt"}), 0) << Stderr(); break;
  }
  // Minutes of bound; the run's own wait for the program would take five.
  const int status = Wait(pid, 120);
  pid = -1;
  EXPECT_EQ(status, 5) << Stderr();
  EXPECT_TRUE(GroupGone(group));
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u) << Stderr();
  const std::string protocol = Read(full[0]);
  EXPECT_NE(protocol.find(std::string("lang.sh  ... ) beim Anhalten mit SIGTERM ") + c.end), std::string::npos)
      << protocol;
  EXPECT_NE(protocol.find("lang.sh  ... ) von Benutzer angehalten"), std::string::npos);
  // The protocol is written in the Windows code page: the words without umlaut.
  EXPECT_NE(protocol.find(" wurde von Benutzer angehalten!"), std::string::npos) << protocol;
  EXPECT_EQ(protocol.find("Wartezeit"), std::string::npos);
  // The file was copied before its program ran; the ended program is no error.
  EXPECT_NE(Stdout().find("1 kopiert, 0 übersprungen, 0 gelöscht, 0 Fehler, angehalten"), std::string::npos)
      << Stdout();
}

void PrintTo(const WaitHaltCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWaitHalt,
    ::testing::Values(WaitHaltCase{"Sigterm", HaltBy::Sigterm, "", "beendet (Signal 15 (SIGTERM))"},
                      WaitHaltCase{"CtrlC", HaltBy::Sigint, "", "beendet (Signal 15 (SIGTERM))"},
                      WaitHaltCase{"HaltFromASecondCopy", HaltBy::HaltCopy, "", "beendet (Signal 15 (SIGTERM))"},
                      WaitHaltCase{"ProgramIgnoresSigterm", HaltBy::Sigterm, "trap '' TERM",
                                   "und nach 2 Sekunden mit SIGKILL beendet (Signal 9 (SIGKILL))"}),
    [](const ::testing::TestParamInfo<WaitHaltCase>& i) { return i.param.name; });

using HaltedCopy = ProgramWaitHalt;

// The counterpart the README names: a file whose copy the halt breaks off counts as
// failed, while the halt itself is no error.
TEST_F(HaltedCopy, CountsTheInterruptedFileAsFailed) {
  fs::create_directories(home + "/src");
  ASSERT_TRUE(WriteFileAtomic(home + "/src/gross.bin", std::string(1 << 20, 'x')).ok());
  // Blocks of 64 KB with a pause of 24 days after each: the halt comes in the middle.
  const std::string job = "[JobList]\r\n0Kopie=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + home +
                          "/src\r\nZielPfad_Text=" + home +
                          "/dst\r\nCopyBlockSize_Value=64\r\nCopyPause_Value=2147483647\r\n\r\n"
                          "[common]\r\nFormVersion=0\r\n\r\n";
  ASSERT_TRUE(WriteFileAtomic(file, job).ok());
  pid = Spawn({file, "/run"});
  ASSERT_GT(pid, 0);
  auto copying = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home + "/dst", ec))
      if (IsTempFileName(e.path().filename().string())) return true;
    return false;
  };
  for (int i = 0; i < 6000 && !copying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(copying()) << Stderr();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  const int status = Wait(pid, 120);
  pid = -1;
  EXPECT_EQ(status, 5) << Stderr();
  EXPECT_NE(Stdout().find("0 kopiert, 0 übersprungen, 0 gelöscht, 1 Fehler, angehalten"), std::string::npos)
      << Stdout();
  EXPECT_FALSE(copying());
  EXPECT_FALSE(fs::exists(home + "/dst/gross.bin"));
}

}  // namespace
}  // namespace kv
