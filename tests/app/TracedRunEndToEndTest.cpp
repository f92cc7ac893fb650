// With tracing on ("[KVN] Debug1=1" in the program INI beside the executable) a
// command-line run ends like any run. The program is linked into the test's own folder
// so that the INI beside it is the test's.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class TracedRunEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(home + "/bin");
    const std::string own = home + "/bin/karveno";
    if (::link(program.c_str(), own.c_str()) != 0) fs::copy_file(program, own);
    program = own;
    ASSERT_TRUE(WriteFileAtomic(home + "/bin/karveno.INI", "[KVN]\r\nDebug1=1\r\n[DashBoard]\r\nEnabled=0\r\n").ok());
    fs::create_directories(home + "/src");
    ASSERT_TRUE(WriteFileAtomic(home + "/src/a.txt", "aaa").ok());
    job = home + "/spur.kvc";
    ASSERT_TRUE(WriteFileAtomic(job, "[JobList]\r\n0Spur=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + home +
                                         "/src\r\nZielPfad_Text=" + home + "/dst\r\n\r\n[common]\r\nFormVersion=0\r\n")
                    .ok());
  }
  std::string job;
};

TEST_F(TracedRunEndToEnd, RunAndStopEnd) {
  struct Row {
    std::vector<std::string> switches;
    bool copies;
  };
  for (const Row& r : {Row{{"/run"}, true}, Row{{"/start", "/stop"}, true}, Row{{"/stop"}, false}}) {
    SCOPED_TRACE(r.switches.back());
    fs::remove_all(home + "/dst");
    std::vector<std::string> args = {job};
    args.insert(args.end(), r.switches.begin(), r.switches.end());
    // Far above the few seconds a run takes; -1 (killed) is the fault.
    EXPECT_EQ(Wait(Spawn(args), 120), 0) << Stderr();
    EXPECT_EQ(fs::exists(home + "/dst/a.txt"), r.copies);
  }
  EXPECT_NE(Stdout().find("KARVENO: 1 kopiert"), std::string::npos) << Stdout();
}

}  // namespace
}  // namespace kv
