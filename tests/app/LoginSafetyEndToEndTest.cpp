// Job logins as a service stop and a crash meet them. The password reaches mount.cifs
// through a pipe, so a run killed at any moment of its login leaves it nowhere on disk;
// SIGTERM or SIGINT while mount.cifs hangs ends the run at once, with status 5 and its
// protocol. The mount.cifs on the program's PATH is a stand-in that mounts nothing (the
// share's files are the business of ShareLoginEndToEndTest.cpp): it takes the password,
// works a while and answers.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/Text.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = "Geheim-7731";

class LoginSafetyEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(home + "/bin");
    fs::create_directories(home + "/quelle");
    for (std::string& e : env)
      if (e.rfind("PATH=", 0) == 0) e = "PATH=" + home + "/bin:/usr/bin:/bin";
  }

  // The stand-in: notes its process id, then runs the body (mount.cifs SOURCE
  // MOUNTPOINT -o OPTIONS, the password on the descriptor PASSWD_FD names).
  void StandIn(const std::string& body) {
    ASSERT_TRUE(WriteFileAtomic(home + "/bin/mount.cifs",
                                "#!/bin/sh\necho $$ >> '" + home + "/calls'\n" + body + "\n"));
    ::chmod((home + "/bin/mount.cifs").c_str(), 0755);
  }
  // A stand-in that takes the password and answers after a pause, so that a kill meets
  // it before, while and after it works.
  void SlowStandIn() {
    StandIn(std::string("pw=$(cat <&\"$PASSWD_FD\")\nsleep 0.2\n[ \"$pw\" = '") + kSecret +
            "' ] || { echo 'mount error(13): Permission denied' >&2; exit 32; }\nsleep 0.2");
  }

  // The job file in a folder of its own, made with the switches a user gives: the
  // folders with a preset first, then the login (a preset unchecks the login boxes). The
  // program seals the password in it.
  void MakeJob(const std::string& source, const std::string& target) {
    fs::create_directories(home + "/auftrag");
    job = home + "/auftrag/auftrag.kvc";
    ASSERT_TRUE(WriteFileAtomic(job, ""));
    ASSERT_EQ(Run({job, "/kx", "/Q=" + source, "/Z=" + target, "/stop"}), 0) << Stderr();
    ASSERT_EQ(Run({job, "/JAQ", "/JAQU=anna", std::string("/JAQP=") + kSecret, "/stop"}), 0) << Stderr();
    ASSERT_NE(Read(job).find("JAQ_Checked=True"), std::string::npos);
  }

  std::vector<pid_t> StandInPids() const {
    std::vector<pid_t> pids;
    std::ifstream in(home + "/calls");
    for (pid_t p = 0; in >> p;) pids.push_back(p);
    return pids;
  }
  // Every stand-in has ended (a killed run leaves its own to finish).
  bool StandInsEnded(int seconds = 30) const {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    for (pid_t p : StandInPids()) {
      while (Running(p)) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return true;
  }
  static bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string p, comm;
    char state = '-';
    return static_cast<bool>(stat >> p >> comm >> state) && state != 'Z' && state != 'X';
  }
  bool WaitForCall(int seconds = 60) const {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (StandInPids().empty()) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The files below the home (runtime, temp, data and config folders, the job's folder)
  // that hold the text in the clear.
  std::vector<std::string> FilesHolding(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(home, fs::directory_options::skip_permission_denied)) {
      if (!e.is_regular_file() || e.path() == home + "/bin/mount.cifs") continue;
      if (Read(e.path().string()).find(text) != std::string::npos) found.push_back(e.path().string());
    }
    return found;
  }
  std::string Protocol() const {
    std::string all;
    for (const std::string& log : Protocols("_V.LOG")) all += DecodeTextFile(Read(log));
    return all;
  }

  std::string job;
};

// Killed at random moments of a job's login (before mount.cifs, while it works, after
// it, during the copy): no file anywhere below the home holds the password, and no
// password file of any kind is made. A run to its end leaves none either.
TEST_F(LoginSafetyEndToEnd, AKillAtAnyMomentOfALoginLeavesNoPassword) {
  SlowStandIn();
  MakeJob("//127.0.0.1/share/dir/", home + "/ziel/");
  if (HasFatalFailure()) return;
  ASSERT_EQ(FilesHolding(kSecret), std::vector<std::string>{}) << "the job file holds the password in the clear";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(0, 900);
  // Round 0 kills at once, round 1 as soon as mount.cifs has started (while it holds the
  // password), the others at random moments.
  for (int round = 0; round < 12; ++round) {
    const int ms = round < 2 ? 0 : moment(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(ms) + " ms");
    fs::remove(home + "/calls");
    const pid_t pid = Spawn({job, "/run"});
    ASSERT_GT(pid, 0);
    if (round == 1) {
      ASSERT_TRUE(WaitForCall()) << Stderr();
      EXPECT_TRUE(Running(StandInPids().front()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(StandInsEnded());
    EXPECT_EQ(FilesHolding(kSecret), std::vector<std::string>{});
    fs::remove_all(home + "/data/karveno/drives");  // the next run mounts anew
  }
  // Logged in, but nothing was mounted: the share is not connected.
  ASSERT_EQ(Run({job, "/run"}), 4) << Stderr();
  EXPECT_NE(Protocol().find("Anmeldung an //127.0.0.1/share als Benutzer anna OK (1)"), std::string::npos) << Stderr();
  EXPECT_EQ(FilesHolding(kSecret), std::vector<std::string>{});
  for (const auto& e : fs::recursive_directory_iterator(home))
    EXPECT_NE(e.path().filename().string().rfind("cred-", 0), 0u) << e.path();
}

// SIGTERM (a service stop) or SIGINT (Ctrl+C) while mount.cifs hangs: mount.cifs is
// ended, no second attempt follows, and the run ends at once with status 5 and its
// protocol, which says that the login was broken off and counts no error.
TEST_F(LoginSafetyEndToEnd, ASignalDuringAHangingMountEndsTheRunAtOnce) {
  StandIn("exec sleep 60");
  MakeJob("//127.0.0.1/share/dir/", home + "/ziel/");
  if (HasFatalFailure()) return;
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::sigabbrev_np(sig));
    fs::remove(home + "/calls");
    for (const std::string& log : Protocols("_V.LOG")) fs::remove(log);
    const pid_t pid = Spawn({job, "/run"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForCall()) << Stderr();
    ASSERT_TRUE(WaitUntilCatches(pid, sig));
    const auto sent = Clock::now();
    ::kill(pid, sig);
    const int status = Wait(pid, 60);
    const auto took = Clock::now() - sent;
    EXPECT_EQ(status, 5) << Stderr();
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(StandInPids().size(), 1u) << "a second attempt was made";
    EXPECT_TRUE(StandInsEnded(5)) << "mount.cifs was left running";
    const std::string protocol = Protocol();
    EXPECT_NE(protocol.find("Anmeldung an //127.0.0.1/share als Benutzer anna beim Anhalten abgebrochen"),
              std::string::npos)
        << protocol;
    EXPECT_EQ(protocol.find("fehlgeschlagen"), std::string::npos) << protocol;
    EXPECT_EQ(FilesHolding(kSecret), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kv
