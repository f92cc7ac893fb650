#pragma once
// A temporary folder with a job file and a key file of its own, and a fixed clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/jobfile/JobFile.h"
#include "jobs/options/JobSession.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/TempDir.h"
#include "platform/Text.h"

namespace kv::test {

inline TDateTime FixedNow() { return EncodeDateTime(2026, 12, 14, 10, 0, 0, 0); }

class JobFileDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tempRoot.Root().empty());
    dir = tempRoot.Root();
    file = dir + "/jobs.kvc";
    SetPasswordKeyFileForTesting(dir + "/key/password.key");
    SetClockForTesting(&FixedNow);
  }
  void TearDown() override {
    SetClockForTesting(nullptr);
    SetPasswordKeyFileForTesting("");
  }
  void Write(const std::string& text) { ASSERT_TRUE(WriteFileAtomic(file, text)); }
  std::string Read() const {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(file, bytes));
    return bytes;
  }
  IniFile Ini() const {
    IniFile ini(file);
    return ini;
  }
  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    const IniFile ini = Ini();
    for (const auto& s : ini.Sections()) names.push_back(s.name);
    return names;
  }
  // A session on the job file, its job n loaded the way the job-list click does.
  void Open(JobSession& s, int n = 0) {
    s.SetJobFileName(file);
    s.ProgramPath = dir + "/karveno";
    s.FirstTime = false;
    s.JobList.ItemIndex = n;
    s.JobIndex = n;
    s.JobSection = "job" + std::to_string(n);
    EXPECT_TRUE(RestoreForm(s).ok());
  }

  test::TempDir tempRoot;
  std::string dir;
  std::string file;
};

}  // namespace kv::test
