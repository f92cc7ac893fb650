// Several programs on one job file: windows, runs and an editor, in turn and at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "JobFileTestUtil.h"
#include "TempLeftovers.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobFileSync.h"
#include "platform/EventPump.h"
#include "platform/FileLock.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSharedTwoJobs =
    "[JobList]\r\n0Erster=1\r\n1Zweiter=0\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/quelle\r\nJobCounter_Value=0\r\n\r\n"
    "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/zwei\r\nJobCounter_Value=0\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nxInfo1_Text=\r\n\r\n";

constexpr const char* kSharedFourJobs =
    "[JobList]\r\n0Erster=1\r\n1Zweiter=0\r\n2Dritter=1\r\n3Vierter=1\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\n\r\n[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/zwei\r\n\r\n"
    "[job2]\r\nFormVersion=0\r\n\r\n[job3]\r\nFormVersion=0\r\n\r\n"
    "[common]\r\nFormVersion=0\r\n\r\n";

class SharedJobFile : public test::JobFileDir {
 public:
  // An editor or a script: reads the file, changes one key, writes it back (no lock).
  void EditOutside(const std::string& section, const std::string& key, const std::string& value) {
    IniFile ini(file);
    ASSERT_TRUE(ini.LoadStatus());
    ini.WriteString(section, key, value);
    ASSERT_TRUE(ini.UpdateFile());
  }
  std::string OnDisk(const std::string& section, const std::string& key) const {
    return Ini().ReadString(section, key, "(keiner)");
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().find(".kvtmp-") != std::string::npos) out.push_back(e.path().filename());
    return out;
  }

 protected:
  // Open for a child process, which reports by its exit status rather than by EXPECT.
  bool OpenInChild(JobSession& s, int job) {
    s.SetJobFileName(file);
    s.ProgramPath = dir + "/karveno";
    s.FirstTime = false;
    s.JobList.ItemIndex = s.JobIndex = job;
    s.JobSection = "job" + std::to_string(job);
    return RestoreForm(s).ok();
  }
  void SetUp() override {
    JobFileDir::SetUp();
    Write(kSharedTwoJobs);
  }
};

void SetOptionText(JobSession& s, const char* option, const std::string& text) {
  s.Opt(option).SetText(text);
  s.HasChanged = true;
}

void SetCounter(JobSession& s, int n) { s.Opt("JobCounter").SetValue(n); }

struct KeyOnDisk {
  const char* section;
  const char* key;
  const char* value;
};

// Two sessions on the file, as two programs: each save keeps what the other one saved
// or an editor wrote before it.
TEST_F(SharedJobFile, ProgramsInTurnKeepEachOthersChanges) {
  const struct {
    const char* name;
    int jobA, jobB;
    std::function<void(SharedJobFile&, JobSession& a, JobSession& b)> steps;
    std::vector<KeyOnDisk> expected;
  } cases[] = {
      {"a window saves after a run of the same job", 0, 0,
       [](SharedJobFile&, JobSession& a, JobSession& b) {
         SetOptionText(a, "SuchPfad", "/fenster");
         SetCounter(b, 5);
         ASSERT_TRUE(SaveJob(b));
         ASSERT_TRUE(SaveForm(a, "test"));
       },
       {{"job0", "SuchPfad_Text", "/fenster"}, {"job0", "JobCounter_Value", "5"}}},
      {"two runs count their own jobs", 0, 1,
       [](SharedJobFile&, JobSession& a, JobSession& b) {
         SetCounter(a, 3);
         ASSERT_TRUE(SaveJob(a));
         SetCounter(b, 4);
         ASSERT_TRUE(SaveJob(b));
         SetCounter(a, 6);
         ASSERT_TRUE(SaveJob(a));
       },
       {{"job0", "JobCounter_Value", "6"}, {"job1", "JobCounter_Value", "4"}}},
      {"a run after an editor", 0, 1,
       [](SharedJobFile& f, JobSession& a, JobSession&) {
         f.EditOutside("job0", "ZielPfad_Text", "/vom-editor");
         f.EditOutside("job1", "SuchPfad_Text", "/auch");
         f.EditOutside("Fremd", "x", "1");
         SetCounter(a, 9);
         ASSERT_TRUE(SaveJob(a));
       },
       {{"job0", "ZielPfad_Text", "/vom-editor"},
        {"job0", "JobCounter_Value", "9"},
        {"job1", "SuchPfad_Text", "/auch"},
        {"Fremd", "x", "1"}}},
      {"a window after an editor added a job", 0, 1,
       [](SharedJobFile& f, JobSession& a, JobSession&) {
         f.EditOutside("JobList", "2Dritter", "1");
         f.EditOutside("job2", "SuchPfad_Text", "/drei");
         SetOptionText(a, "SuchPfad", "/fenster");
         ASSERT_TRUE(SaveForm(a, "test"));
       },
       {{"JobList", "2Dritter", "1"}, {"job2", "SuchPfad_Text", "/drei"}, {"job0", "SuchPfad_Text", "/fenster"}}},
      {"a window's description and another window's setting", 0, 1,
       [](SharedJobFile&, JobSession& a, JobSession& b) {
         StringList info;
         info.Add("Zeile");
         a.Opt("AuftragInfo").SetLines(info);
         a.HasChanged = true;
         ASSERT_TRUE(SaveForm(a, "test"));
         SetOptionText(b, "xInfo1", "Notiz");
         ASSERT_TRUE(SaveForm(b, "test"));
       },
       {{"common.AuftragInfo_Lines", "Item0", "Zeile"}, {"common", "xInfo1_Text", "Notiz"}}},
      {"the same counter: the later run's value stays", 0, 0,
       [](SharedJobFile&, JobSession& a, JobSession& b) {
         SetCounter(b, 1);
         ASSERT_TRUE(SaveJob(b));
         SetCounter(a, 2);
         ASSERT_TRUE(SaveJob(a));
       },
       {{"job0", "JobCounter_Value", "2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kSharedTwoJobs);
    JobSession a, b;
    Open(a, c.jobA);
    Open(b, c.jobB);
    c.steps(*this, a, b);
    for (const KeyOnDisk& e : c.expected) EXPECT_EQ(OnDisk(e.section, e.key), e.value) << e.section << " " << e.key;
    EXPECT_EQ(OnDisk("job1", "FormVersion"), "0");
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_FALSE(PathExists(LockFilePath(file))) << "the lock goes with its write";
  }
}

// Programs saving at the same time (each in its own process, each save written at
// once): the lock orders them and no key of any of them is lost.
TEST_F(SharedJobFile, ProgramsSavingAtOnceLoseNoKey) {
  Write(kSharedFourJobs);
  constexpr int kRounds = 15;
  // Four runs, one per job, and a window that changes a program-wide setting.
  const int kPrograms = 5;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      {
        JobSession s;
        ok = OpenInChild(s, p % 4);
        for (int r = 1; ok && r <= kRounds; ++r) {
          if (p < 4) {
            SetCounter(s, r);
            ok = SaveJob(s).ok();
          } else {
            SetOptionText(s, "xInfo1", std::to_string(r));
            ok = SaveForm(s, "test").ok();
          }
        }
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const IniFile ini = Ini();
  for (int job = 0; job < 4; ++job)
    EXPECT_EQ(ini.ReadString("job" + std::to_string(job), "JobCounter_Value", ""), std::to_string(kRounds)) << job;
  EXPECT_EQ(ini.ReadString("common", "xInfo1_Text", ""), std::to_string(kRounds));
  EXPECT_EQ(ini.ReadString("job1", "SuchPfad_Text", ""), "/zwei");
  EXPECT_EQ(ini.ReadSection("JobList").Count(), 4);
  EXPECT_TRUE(Leftovers().empty());
}

// The user's own save in the window, where another program changed the same setting
// since the load: the question's answer decides; a change of other settings is no
// question, and the program's own saves never ask.
TEST_F(SharedJobFile, TheUsersSaveAsksWhenTheSameSettingChangedElsewhere) {
  const struct {
    const char* name;
    const char* otherKey;  // what the other program changed in job0
    bool usersSave;
    ConflictAnswer answer;
    bool asked;
    int code;  // of the save's status; 0: saved
    const char* fileHas;
    const char* windowShows;
    bool stillChanged;
  } cases[] = {
      {"overwrite", "SuchPfad_Text", true, ConflictAnswer::Overwrite, true, 0, "/meins", "/meins", false},
      {"reload", "SuchPfad_Text", true, ConflictAnswer::Reload, true, kSaveReloadAsked, "/fremd", "/fremd", false},
      {"cancel", "SuchPfad_Text", true, ConflictAnswer::Cancel, true, kSaveCancelled, "/fremd", "/meins", true},
      {"another setting", "ZielPfad_Text", true, ConflictAnswer::Cancel, false, 0, "/meins", "/meins", false},
      {"a program's save", "SuchPfad_Text", false, ConflictAnswer::Cancel, false, 0, "/meins", "/meins", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kSharedTwoJobs);
    JobSession s;
    Open(s, 0);
    std::vector<std::string> asked;
    s.OnSaveConflict = [&](const std::string& f, const std::vector<std::string>& what) {
      EXPECT_EQ(f, file);
      asked = what;
      return c.answer;
    };
    SetOptionText(s, "SuchPfad", "/meins");
    EditOutside("job0", c.otherKey, "/fremd");
    const std::vector<std::string> met = ChangesMetElsewhere(s);
    Status st;
    {
      std::optional<AskingSaves> asking;
      if (c.usersSave) asking.emplace(s);
      st = SaveForm(s, "test");
    }
    EXPECT_EQ(st.code, c.code) << st.text;
    const std::vector<std::string> question = {"Auftrag \"Erster\": SuchPfad"};
    EXPECT_EQ(asked, c.asked ? question : std::vector<std::string>{});
    EXPECT_EQ(met, std::string(c.otherKey) == "SuchPfad_Text" ? question : std::vector<std::string>{});
    EXPECT_EQ(OnDisk("job0", "SuchPfad_Text"), c.fileHas);
    EXPECT_EQ(s.Opt("SuchPfad").Text(), c.windowShows);
    EXPECT_EQ(s.HasChanged, c.stillChanged);
    if (std::string(c.otherKey) != "SuchPfad_Text") {
      EXPECT_EQ(OnDisk("job0", c.otherKey), "/fremd");
    }
    // The next save asks again only while the user's change still meets the other one
    // (after a cancel): an overwrite or reload has made the file the window's own.
    asked.clear();
    SetOptionText(s, "SuchPfad", "/danach");
    const AskingSaves asking(s);
    const bool again = c.answer == ConflictAnswer::Cancel && c.asked;
    EXPECT_EQ(SaveForm(s, "test").ok(), !again);
    EXPECT_EQ(asked.empty(), !again);
    EXPECT_EQ(OnDisk("job0", "SuchPfad_Text"), again ? "/fremd" : "/danach");
  }
}

// Another program deleted the first job, so the second one is job 0 now: what this
// session changed of "job1" never lands on another job's sections. The program's own
// save leaves it out; the user's save is refused and says why.
TEST_F(SharedJobFile, ChangesOfAJobRenumberedElsewhereGoNowhereElse) {
  const std::string renumbered =
      "[JobList]\r\n0Zweiter=0\r\n\r\n"
      "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/zwei\r\nJobCounter_Value=0\r\n\r\n"
      "[common]\r\nFormVersion=0\r\nxInfo1_Text=\r\n\r\n";
  for (const bool usersSave : {false, true}) {
    SCOPED_TRACE(usersSave ? "the user's save" : "a run's save");
    Write(kSharedTwoJobs);
    JobSession s;
    Open(s, 1);
    s.OnSaveConflict = [](const std::string&, const std::vector<std::string>&) { return ConflictAnswer::Overwrite; };
    Write(renumbered);
    SetCounter(s, 7);
    SetOptionText(s, "xInfo1", "Notiz");
    Status st;
    {
      std::optional<AskingSaves> asking;
      if (usersSave) asking.emplace(s);
      st = SaveForm(s, "test");
    }
    if (usersSave) {
      EXPECT_EQ(st.code, kJobListChangedElsewhere) << st.text;
      EXPECT_EQ(Read(), renumbered) << "nothing written";
    } else {
      EXPECT_TRUE(st) << st.text;
      EXPECT_EQ(OnDisk("common", "xInfo1_Text"), "Notiz") << "the other changes are written";
      EXPECT_EQ(OnDisk("job0", "JobCounter_Value"), "0");
      EXPECT_EQ(OnDisk("job0", "SuchPfad_Text"), "/zwei");
      EXPECT_FALSE(Ini().SectionExists("job1")) << "no section of a job that is gone";
    }
  }
}

// A run writes the file at most once a second: the first save at once, the next ones
// when their second is over (the pump writes them while the run goes on), the rest at
// its end.
TEST_F(SharedJobFile, ARunWritesAtMostOnceASecond) {
  JobSession s;
  Open(s, 0);
  s.RunActive = true;
  {
    const PacedJobFileSaves paced(s);
    SetCounter(s, 1);
    ASSERT_TRUE(SaveJob(s));
    const auto firstWrite = std::chrono::steady_clock::now();
    EXPECT_EQ(OnDisk("job0", "JobCounter_Value"), "1");
    SetCounter(s, 2);
    ASSERT_TRUE(SaveJob(s));
    if (std::chrono::steady_clock::now() - firstWrite < 900ms) {
      EXPECT_EQ(OnDisk("job0", "JobCounter_Value"), "1");
    }
    ASSERT_TRUE(LoadJob(s, 1));
    ASSERT_TRUE(LoadJob(s, 0));
    EXPECT_EQ(s.Opt("JobCounter").Value(), 2) << "the loads read what waits";
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (OnDisk("job0", "JobCounter_Value") != "2" && std::chrono::steady_clock::now() < deadline) {
      ProcessMessages();
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(OnDisk("job0", "JobCounter_Value"), "2");
    EXPECT_GE(std::chrono::steady_clock::now() - firstWrite, 1s);
    SetCounter(s, 3);
    ASSERT_TRUE(SaveJob(s));
  }
  EXPECT_EQ(OnDisk("job0", "JobCounter_Value"), "3") << "the end of the run writes what waits";
}

// Root's run on a user's job file (cron, sudo): the file stays the user's.
TEST_F(SharedJobFile, ARootSaveKeepsTheOwnerAndTheMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  JobSession s;
  Open(s, 0);
  SetCounter(s, 4);
  ASSERT_TRUE(SaveJob(s));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(OnDisk("job0", "JobCounter_Value"), "4");
}

// What a writer that ended before its rename left beside the file goes with the next
// start or save; a running writer's temporary file stays.
TEST_F(SharedJobFile, TemporaryFilesOfEndedWritersGo) {
  enum class Next { Start, Save };
  for (Next next : {Next::Start, Next::Save}) {
    SCOPED_TRACE(next == Next::Start ? "start" : "save");
    Write(kSharedTwoJobs);
    JobSession s;
    if (next == Next::Save) Open(s, 0);
    const std::string killed = test::LeftoverTempPath(file);
    ASSERT_TRUE(WriteFileAtomic(killed, "[job0]\r\n"));
    const std::string running = NewTempFilePath(file);
    ASSERT_TRUE(WriteFileAtomic(running, "[job0]\r\n"));
    if (next == Next::Start) {
      Open(s, 0);
    } else {
      SetCounter(s, 8);
      ASSERT_TRUE(SaveJob(s));
    }
    EXPECT_FALSE(PathExists(killed));
    EXPECT_TRUE(PathExists(running)) << "this process still runs";
    std::filesystem::remove(running);
  }
}

// A run killed at any point of its saves leaves the whole file, an old or a new one;
// the next start removes what the killed save left, and its lock holds nobody up.
TEST_F(SharedJobFile, AKillDuringASaveLeavesTheFileWhole) {
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      JobSession s;
      if (!OpenInChild(s, 0)) ::_exit(1);
      (void)!::write(ready[1], "r", 1);
      for (int n = 1;; ++n) {
        SetCounter(s, n);
        (void)SaveJob(s);
      }
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const IniFile ini = Ini();
    ASSERT_TRUE(ini.LoadStatus());
    EXPECT_EQ(ini.ReadSection("JobList").Count(), 2);
    EXPECT_EQ(ini.ReadString("job1", "SuchPfad_Text", ""), "/zwei");
    EXPECT_EQ(ini.ReadString("common", "FormVersion", ""), "0");
    long long counter = -1;
    EXPECT_TRUE(TryParseInteger(ini.ReadString("job0", "JobCounter_Value", ""), counter));
    JobSession next;
    Open(next, 0);
    EXPECT_TRUE(Leftovers().empty());
    SetCounter(next, 0);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveJob(next));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s) << "the killed run's lock holds nobody up";
  }
}

}  // namespace
}  // namespace kv
