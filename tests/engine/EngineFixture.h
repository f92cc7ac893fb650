#pragma once
// A job on a temporary tree for the engine tests: a job file of its own, the program's
// option defaults, a headless window and helpers to make files with explicit times.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineTestUtil.h"
#include "engine/Engine.h"
#include "foundation/FileHelpers.h"
#include "foundation/Trace.h"
#include "jobs/state/AppState.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "platform/DateTime.h"
#include "platform/TempDir.h"

namespace kv::test {

class EngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    SetPasswordKeyFileForTesting(tmp.Path("key/password.key"));
    NulTarget = false;
    app.SetHost(&host);
    JobSession& s = app.Session;
    s.SetJobFileName(tmp.Path("jobs.kvc"));
    s.ProgramPath = tmp.Path("karveno");
    s.FirstTime = false;
    OptSetDefaultExecute(s, true);
    s.Opt("SummeLog").SetChecked(true);
    s.Opt("ErrorLog").SetChecked(true);
    s.Opt("OptFehler").SetChecked(false);
    s.Opt("OptSubPfad").SetChecked(true);
    s.Opt("SuchDatei").SetText("*");
    s.Opt("FilterDatei").SetText("");
    tmp.MakeDir("src");
    tmp.MakeDir("dst");
    Set("SuchPfad", tmp.Path("src"));
    Set("ZielPfad", tmp.Path("dst"));
    s.RunStartTime = Now();
    engine.RunStartStamp = Now();
  }
  void TearDown() override {
    NulTarget = false;
    SetPasswordKeyFileForTesting("");
  }

  Option& Opt(const char* n) { return app.Session.Opt(n); }
  // Every copy mode, layout, filter and extra tree off: a plain copy of src to dst.
  void UncheckPassOptions() {
    for (const char* n : {"OptSync", "OptAbgleich", "OptZielAll", "OptDelete", "OptDelete2", "OptVersAbgleich",
                          "OptExtern", "OptZielFreiCheck", "OptMove", "OptTest", "OptOnePfad", "OptQuellAll",
                          "OptQuelPfad", "OptFreigabe", "OptMonat", "OptDirInclude", "OptDirExclude",
                          "OptNurDatum", "OptNurGroesse", "LogNotNullOnly", "OptArchiv", "OptArchiv2",
                          "OptVersion", "OptNurNeu"})
      Check(n, false);
  }
  // A plain copy: no pass beyond the first, no program run before or after, no archive
  // bit looked at, nothing overwritten before a delete.
  void UncheckAllButTheCopy() {
    UncheckPassOptions();
    for (const char* n : {"APV", "APN", "APVD1", "APND1", "XPV", "XPN", "OptArchivBit2", "OptDelOverwrite"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
  }
  // The current job as a run goes through it: counters cleared, its repetition, its passes.
  void RunTheJob() {
    engine.Run(PassMode::ResetCounters);
    engine.Run(PassMode::JobStart);
    engine.JobRun();
  }
  void Set(const char* n, const std::string& text) { Opt(n).SetText(text); }
  void Check(const char* n, bool on = true) { Opt(n).SetChecked(on); }
  void Gray(const char* n) { Opt(n).SetState(CheckState::Grayed); }

  // A file with content and a local modification time.
  std::string Make(const std::string& rel, const std::string& bytes, TDateTime when) {
    const std::string p = tmp.Path(rel);
    EXPECT_TRUE(ForceFileDir(p).ok()) << p;
    WriteFile(p, bytes);
    EXPECT_TRUE(SetFileWriteTime(p, when).ok()) << p;
    return p;
  }
  FindRecord Record(const std::string& path) {
    FindRecord r;
    EXPECT_TRUE(engine.getZielInfo(path, r)) << path;
    return r;
  }

  // Lines of a memo that start with the prefix.
  static std::vector<std::string> Starting(const StringList& memo, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : memo)
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }
  static bool Has(const StringList& memo, const std::string& line) {
    return std::find(memo.begin(), memo.end(), line) != memo.end();
  }
  static bool HasPart(const StringList& memo, const std::string& part) {
    for (const std::string& l : memo)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  TempDir tmp;
  HeadlessWindowHost host;
  AppState app;
  Engine engine{app};
};

}  // namespace kv::test
