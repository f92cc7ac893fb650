// The automatic mode of the built program: "karveno JOBFILE /time" left running, with a
// job whose folder monitor watches its source; a new file in the source is copied to
// the target by the job that the monitor starts. The program runs in a home of its own
// without a display and is ended at the end of each test. The due check of the mode
// comes once a minute, so the tests that wait for it take a minute or two.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

class AutomaticEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* d : {"quelle", "ziel"}) std::filesystem::create_directories(home + "/" + d);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    file = home + "/monitor.kvc";
  }
  void TearDown() override {
    if (pid > 0) Stop();
    ProgramRunTest::TearDown();
  }

  // The program has an inotify watch on the inode (/proc/<pid>/fdinfo lists each watch
  // as "inotify wd:<n> ino:<inode in hex> ...").
  bool Watches(ino_t inode) const {
    char hex[32];
    std::snprintf(hex, sizeof hex, " ino:%llx ", static_cast<unsigned long long>(inode));
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fdinfo", ec))
      if (Read(e.path().string()).find(hex) != std::string::npos) return true;
    return false;
  }

  bool Running() {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return true;
    pid = -1;
    return false;
  }
  // Ends the program: a polite request first, then by force.
  void Stop() {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (!Running()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }

  // A job section copying src to dst, started by a monitor on src.
  static std::string MonitorJob(int n, const std::string& src, const std::string& dst) {
    return "[job" + std::to_string(n) + "]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + dst +
           "\r\nSuchDatei_Text=*\r\noptFolderMon1_Checked=True\r\nOptFolderMonDoNew_Checked=True\r\n"
           "OptFolderMonDoChanged_Checked=True\r\nOptFolderMonFileName_Checked=True\r\noptFolderMonSize_Checked=True\r\n"
           "optFolderMonLastWriteTime_Checked=True\r\nOptFolderMonWait_Value=0\r\n\r\n";
  }
  static std::string Common() { return "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n"; }

  // The names in dst that start with prefix (complete copies only: a copy is written to
  // a temporary name and renamed).
  static std::vector<std::string> Arrived(const std::string& dst, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dst)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && entry.is_regular_file()) names.push_back(name);
    }
    return names;
  }
  // Puts a new file named prefix<n> into src every few seconds until one arrives in dst
  // (a file put in before the monitor watches is not an event); its name, or "".
  std::string FeedUntilOneArrives(const std::string& src, const std::string& dst, const std::string& prefix,
                                  std::chrono::seconds limit) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; std::chrono::steady_clock::now() - start < limit; ++n) {
      if (!Running()) return {};
      if (n % 10 == 0) {
        const std::string name = prefix + std::to_string(n / 10) + ".txt";
        if (!WriteFileAtomic(src + "/" + name, "Inhalt " + name + "\n")) return {};
      }
      const auto names = Arrived(dst, prefix);
      if (!names.empty()) return names.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return {};
  }

  std::string file;
  pid_t pid = -1;
};

TEST_F(AutomaticEndToEnd, AFolderMonitorStartsItsJobAndTheNewFileArrives) {
  const std::string src = home + "/quelle";
  const std::string dst = home + "/ziel";
  ASSERT_TRUE(WriteFileAtomic(file, "[JobList]\r\n0Monitor=1\r\n\r\n" + MonitorJob(0, src, dst) + Common()));
  pid = Spawn({file, "/time"});
  ASSERT_GT(pid, 0);
  const std::string name = FeedUntilOneArrives(src, dst, "neu", std::chrono::seconds(55));
  ASSERT_FALSE(name.empty()) << "no file arrived in the target within 55 s; stderr: " << Stderr();
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(dst + "/" + name, bytes));
  EXPECT_EQ(bytes, "Inhalt " + name + "\n");
  Stop();
}

// The watched folder goes away and comes back while the program runs unattended: the
// monitor watches it again from the next due check, and what is put into it arrives. The
// due check comes once a minute, or a tick or two after a matching event of any monitor:
// a second monitor's folder gets a file once the folder is back, so the test waits for a
// check that comes within seconds, not for the minute.
struct FolderGoesAway {
  const char* name;
  void (*leave)(const std::string& folder, const std::string& away);
  void (*back)(const std::string& folder, const std::string& away);
};
void PrintTo(const FolderGoesAway& c, std::ostream* os) { *os << c.name; }

class MonitorComesBackEndToEnd : public AutomaticEndToEnd, public ::testing::WithParamInterface<FolderGoesAway> {};

TEST_P(MonitorComesBackEndToEnd, AFileInTheFolderThatCameBackArrives) {
  const std::string src = home + "/quelle";
  const std::string away = home + "/weg";
  const std::string dst = home + "/ziel";
  const std::string nudge = home + "/anstoss";
  const std::string nudged = home + "/angestossen";
  std::filesystem::create_directories(nudge);
  std::filesystem::create_directories(nudged);
  ASSERT_TRUE(WriteFileAtomic(file, "[JobList]\r\n0Monitor=1\r\n1Anstoss=1\r\n\r\n" + MonitorJob(0, src, dst) +
                                        MonitorJob(1, nudge, nudged) + Common()));
  pid = Spawn({file, "/time"});
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(FeedUntilOneArrives(src, dst, "neu", std::chrono::seconds(55)).empty())
      << "the monitor never started its job; stderr: " << Stderr();

  // The monitor watches the folder again once its job has run (it may re-arm after it).
  struct stat st {};
  ASSERT_EQ(::stat(src.c_str(), &st), 0);
  const auto armed = std::chrono::steady_clock::now();
  while (!Watches(st.st_ino) && std::chrono::steady_clock::now() - armed < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Watches(st.st_ino)) << "the monitor does not watch " << src;
  GetParam().leave(src, away);
  // The monitor has seen it go once the program no longer watches the folder (a removed
  // folder's watch ends with it; a renamed one's when the monitor stops).
  const auto gone = std::chrono::steady_clock::now();
  while (Watches(st.st_ino) && std::chrono::steady_clock::now() - gone < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(Watches(st.st_ino)) << "the monitor still watches the folder that went away";
  // The watch can end before the monitor has taken the news: the folder comes back once
  // the program has said that it waits for it (else a run for an event of before could
  // find it back already).
  const std::string waits = "Monitor 0 wartet auf den Ordner " + src;
  const auto said = std::chrono::steady_clock::now();
  while (Stderr().find(waits) == std::string::npos && std::chrono::steady_clock::now() - said < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(Stderr().find(waits), std::string::npos) << "the monitor never said it waits; stderr: " << Stderr();
  GetParam().back(src, away);
  ASSERT_TRUE(WriteFileAtomic(src + "/wieder.txt", "wieder da\n"));
  // The other monitor's event brings the due check.
  ASSERT_TRUE(WriteFileAtomic(nudge + "/anstoss.txt", "los\n"));
  const auto start = std::chrono::steady_clock::now();
  // The monitor comes back at a due check: three of the once-a-minute ones are the
  // bound, far above the one the event brings within seconds.
  while (Arrived(dst, "wieder").empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(200)) {
    ASSERT_TRUE(Running()) << "the program ended: " << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_FALSE(Arrived(dst, "wieder").empty()) << "nothing arrived within 200 s; stderr: " << Stderr();
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(dst + "/wieder.txt", bytes));
  EXPECT_EQ(bytes, "wieder da\n");
  // Nobody sees the window-less program: standard error said what its monitor did.
  for (const std::string& line :
       {"Monitor 0 wartet auf den Ordner " + src, "Monitor 0 \xC3\xBC" "berwacht wieder den Ordner " + src})
    EXPECT_NE(Stderr().find(line), std::string::npos) << line << "\n" << Stderr();
  Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MonitorComesBackEndToEnd,
    ::testing::Values(FolderGoesAway{"RemovedAndCreatedAgain",
                                     [](const std::string& f, const std::string&) { std::filesystem::remove_all(f); },
                                     [](const std::string& f, const std::string&) {
                                       std::filesystem::create_directories(f);
                                     }},
                      FolderGoesAway{"RenamedAwayAndBack",
                                     [](const std::string& f, const std::string& a) { std::filesystem::rename(f, a); },
                                     [](const std::string& f, const std::string& a) { std::filesystem::rename(a, f); }}),
    [](const ::testing::TestParamInfo<FolderGoesAway>& i) { return std::string(i.param.name); });

// One new file every 0.2 s until the job due every minute has run (the mode looks for due
// jobs once a minute, so at most a little over a minute): the monitored job copies while
// the stream goes on (so it runs more than once), and the scheduled job is not starved.
TEST_F(AutomaticEndToEnd, ABusyFolderDoesNotStarveItsJobOrTheSchedule) {
  const std::string src = home + "/quelle";
  const std::string dst = home + "/ziel";
  const std::string src2 = home + "/quelle2";
  const std::string dst2 = home + "/ziel2";
  std::filesystem::create_directories(src2);
  std::filesystem::create_directories(dst2);
  ASSERT_TRUE(WriteFileAtomic(src2 + "/geplant.txt", "geplant\n"));
  // Due from midnight of a day long past, again every minute.
  const std::string scheduled =
      "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=" + src2 + "\r\nZielPfad_Text=" + dst2 +
      "\r\nSuchDatei_Text=*\r\nJobZeitsteuerung_State=cbsChecked\r\nJobWochentag_EditValue=127\r\n"
      "JobStartzeit_Time=0\r\nJobNextTime_Time=0\r\nJobRetry_Value=1\r\nJobStartdatum_Date=45000\r\n"
      "JobStopDatum_Date=73051\r\nJobNextDate_Date=45000\r\nJobLastDate_Date=45000\r\n\r\n";
  ASSERT_TRUE(WriteFileAtomic(file, "[JobList]\r\n0Monitor=1\r\n1Geplant=1\r\n\r\n" + MonitorJob(0, src, dst) +
                                        scheduled + Common()));
  pid = Spawn({file, "/time"});
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(FeedUntilOneArrives(src, dst, "neu", std::chrono::seconds(55)).empty())
      << "the monitor never started its job; stderr: " << Stderr();

  const auto start = std::chrono::steady_clock::now();
  int sent = 0;
  std::size_t arrivedDuringStream = 0;
  bool scheduleRan = false;
  // The stream goes on for at least five seconds, and past the schedule's run.
  const auto streamed = [&] { return std::chrono::steady_clock::now() - start; };
  const auto goOn = [&] {
    if (streamed() < std::chrono::seconds(5)) return true;
    return !(scheduleRan && arrivedDuringStream > 0) && streamed() < std::chrono::seconds(90);
  };
  for (auto next = start; goOn(); next += std::chrono::milliseconds(200)) {
    ASSERT_TRUE(Running()) << "the program ended: " << Stderr();
    const std::string name = "strom" + std::to_string(sent++) + ".txt";
    ASSERT_TRUE(WriteFileAtomic(src + "/" + name, name));
    arrivedDuringStream = Arrived(dst, "strom").size();
    scheduleRan = scheduleRan || !Arrived(dst2, "geplant").empty();
    std::this_thread::sleep_until(next + std::chrono::milliseconds(200));
  }
  EXPECT_GT(arrivedDuringStream, 0u) << "nothing of the stream arrived while it went on";
  EXPECT_TRUE(scheduleRan) << "the job due every minute did not run during the stream";
  // After the stream the rest arrives with one more run.
  const auto after = std::chrono::steady_clock::now();
  while (Arrived(dst, "strom").size() < static_cast<std::size_t>(sent) &&
         std::chrono::steady_clock::now() - after < std::chrono::seconds(40))
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::string> arrived = Arrived(dst, "strom");
  std::string missing;
  for (int n = 0; n < sent; ++n) {
    const std::string name = "strom" + std::to_string(n) + ".txt";
    if (std::find(arrived.begin(), arrived.end(), name) == arrived.end()) missing += " " + name;
  }
  EXPECT_EQ(arrived.size(), static_cast<std::size_t>(sent)) << "missing:" << missing << "\nstderr: " << Stderr();
  EXPECT_LT(arrivedDuringStream, static_cast<std::size_t>(sent));
  Stop();
}

}  // namespace
}  // namespace kv
