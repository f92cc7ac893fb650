// A program line "http <address>" downloads from a server that sends a byte every 0.2 s
// for two minutes; a termination signal, Ctrl-C or "/halt" from a second copy ends the
// download and the run at once (status 5): the protocol says the download was broken
// off, and neither the file nor its temporary file is left.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"
#include "support/TestHttpServer.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

enum class HaltBy { Sigterm, Sigint, HaltCopy };
enum class Line { BeforeAllJobs, BeforeTheJobWaited };

struct HttpHaltCase {
  const char* name;
  Line line;
  HaltBy by;
};

void PrintTo(const HttpHaltCase& c, std::ostream* os) { *os << c.name; }

class HttpBuiltinHalt : public test::ProgramRunTest, public ::testing::WithParamInterface<HttpHaltCase> {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    file = home + "/laden.kvc";
    target = home + "/dl/stand.bin";
    fs::create_directories(home + "/src");
    fs::create_directories(home + "/dl");
    ASSERT_TRUE(WriteFileAtomic(home + "/src/a.txt", "a").ok());
  }
  void TearDown() override {
    if (pid > 0) (void)Wait(pid, 0);
    ProgramRunTest::TearDown();
  }

  void MakeJob(Line line) {
    const std::string url = test::TestHttpServer::Get().Http("/trickle");
    // Ten minutes of wait: longer than the trickle, so only the halt can end it early.
    const std::string jobLine = line == Line::BeforeTheJobWaited
                                    ? "APV_Checked=True\r\nAPRV_Text=" + url + "\r\nAPAV_Text=" + target +
                                          "\r\nAPW1_Checked=True\r\nAPZ1_Value=600\r\n"
                                    : std::string();
    const std::string commonLine =
        line == Line::BeforeAllJobs ? "XPV_Checked=True\r\nXPRV_Text=" + url + "\r\nXPAV_Text=" + target + "\r\n"
                                    : std::string();
    const std::string job = "[JobList]\r\n0Laden=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + home +
                            "/src\r\nZielPfad_Text=" + home +
                            "/dst\r\nSaveLog_Checked=True\r\nSummeLog_Checked=True\r\nErrorLog_Checked=True\r\n" +
                            jobLine + "\r\n[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n" +
                            commonLine + "\r\n";
    ASSERT_TRUE(WriteFileAtomic(file, job).ok());
  }
  // The download's temporary file beside its target.
  bool Downloading() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home + "/dl", ec))
      if (IsTempFileName(e.path().filename().string())) return true;
    return false;
  }

  std::string file, target;
  pid_t pid = -1;
};

TEST_P(HttpBuiltinHalt, EndsTheDownloadAndTheRun) {
  const HttpHaltCase& c = GetParam();
  MakeJob(c.line);
  if (HasFatalFailure()) return;
  pid = Spawn({file, "/run"});
  ASSERT_GT(pid, 0);
  // Up to two minutes for the download to begin.
  for (int i = 0; i < 6000 && !Downloading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Downloading()) << Stderr();
  switch (c.by) {
    case HaltBy::Sigterm: ASSERT_EQ(::kill(pid, SIGTERM), 0); break;
    case HaltBy::Sigint: ASSERT_EQ(::kill(pid, SIGINT), 0); break;
    case HaltBy::HaltCopy: EXPECT_EQ(Run({"/halt"}), 0) << Stderr(); break;
  }
  // The trickle alone would take two minutes, the wait for it ten.
  const int status = Wait(pid, 90);
  pid = -1;
  EXPECT_EQ(status, 5) << Stderr();
  EXPECT_FALSE(Downloading());
  EXPECT_FALSE(PathExists(target));
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u) << Stderr();
  const std::string protocol = Read(full[0]);
  EXPECT_NE(protocol.find("/trickle " + target + " )  beim Anhalten abgebrochen"), std::string::npos) << protocol;
  if (c.line == Line::BeforeTheJobWaited) {
    EXPECT_NE(protocol.find("/trickle " + target + " ... ) von Benutzer angehalten"), std::string::npos) << protocol;
  }
  // The halt is the run's outcome, no error.
  EXPECT_EQ(protocol.find("fehlgeschlagen"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find(" wurde von Benutzer angehalten!"), std::string::npos) << protocol;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBuiltinHalt,
    ::testing::Values(HttpHaltCase{"SigtermBeforeTheJob", Line::BeforeTheJobWaited, HaltBy::Sigterm},
                      HttpHaltCase{"CtrlCBeforeTheJob", Line::BeforeTheJobWaited, HaltBy::Sigint},
                      HttpHaltCase{"HaltFromASecondCopyBeforeTheJob", Line::BeforeTheJobWaited, HaltBy::HaltCopy},
                      HttpHaltCase{"SigtermBeforeAllJobs", Line::BeforeAllJobs, HaltBy::Sigterm},
                      HttpHaltCase{"HaltFromASecondCopyBeforeAllJobs", Line::BeforeAllJobs, HaltBy::HaltCopy}),
    [](const ::testing::TestParamInfo<HttpHaltCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv
