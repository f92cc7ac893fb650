// A command-line run loads the libraries of a task family only when its job uses that
// family: a plain copy job maps none of the data, mail and web families' libraries, no
// cryptography and no window; a data job without the data module (a portable copy of the program alone)
// reports the module with the loader's reason and runs the rest of the job.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using LightStart = test::ProgramRunTest;

std::string JobOf(const std::string& src, const std::string& dst, const std::string& extra) {
  return "[JobList]\r\n0Sicherung=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + dst +
         "\r\nSummeLog_Checked=True\r\nErrorLog_Checked=True\r\n" + extra + "\r\n";
}

// The whole text of a named pipe, once its writer closed it.
std::string ReadFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "open failed";
  std::string text;
  char buf[64];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

TEST_F(LightStart, ACopyJobMapsNoLibraryOfTheFamiliesItDoesNotUse) {
  const std::string src = home + "/src", dst = home + "/dst";
  fs::create_directories(src);
  ASSERT_TRUE(WriteFileAtomic(src + "/a.txt", "aaa").ok());
  // The program after the copied file says that it runs and waits for the test's go: the
  // program is then in the middle of its copy job.
  const std::string ready = home + "/ready", go = home + "/go";
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  const std::string file = home + "/kopie.kvc";
  ASSERT_TRUE(WriteFileAtomic(file, JobOf(src, dst,
                                          "APND1_Checked=True\r\nAPNDPR_Text=\r\nAPNDPP_Text=echo $PPID > " + ready +
                                              "; read x < " + go + "\r\nAPNDW_Checked=True\r\nAPNDZ_Value=600\r\n"))
                  .ok());
  const pid_t pid = Spawn({file, "/run"});
  ASSERT_GT(pid, 0);
  // The pipe gives the shell's parent; the run's own process is what counts.
  EXPECT_FALSE(ReadFifo(ready).empty()) << Stderr();
  const std::string maps = Read("/proc/" + std::to_string(pid) + "/maps");
  {
    const int fd = ::open(go.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "go\n", 3), 3);
    ::close(fd);
  }
  EXPECT_EQ(Wait(pid), 0) << Stderr();
  EXPECT_EQ(Read(dst + "/a.txt"), "aaa");
  ASSERT_NE(maps.find("/karveno"), std::string::npos) << maps;
  const struct {
    const char* what;
    const char* file;
  } absent[] = {
      {"the data module", "karveno-data.so"},   {"the Firebird client", "libfbclient"},
      {"the ODBC driver manager", "libodbc."},  {"libgsf", "libgsf-"},
      {"minizip", "libminizip"},                {"pugixml", "libpugixml"},
      {"the net module", "karveno-net.so"},     {"libcurl", "libcurl"},
      {"GnuTLS", "libgnutls"},                  {"OpenSSL's TLS", "libssl."},
      {"Kerberos", "libkrb5"},                  {"LDAP", "libldap"},
      {"GMime", "libgmime"},                    {"libxml2", "libxml2"},
      {"the window module", "karveno-window.so"}, {"Qt Gui", "libQt6Gui"},
      {"the crypto module", "karveno-crypto.so"}, {"libcrypto", "libcrypto."},
  };
  for (const auto& a : absent) EXPECT_EQ(maps.find(a.file), std::string::npos) << a.what << " is mapped";
}

// The parts are looked up beside a program that is no installed one: a copy of the
// program alone has no data module.
TEST_F(LightStart, ADataJobWithoutTheDataModuleSaysWhyAndCopiesTheFiles) {
  const std::string portable = home + "/portable";
  fs::create_directories(portable);
  std::error_code ec;
  fs::create_hard_link(program, portable + "/karveno", ec);
  if (ec) fs::copy_file(program, portable + "/karveno");
  program = portable + "/karveno";
  const std::string src = home + "/src", dst = home + "/dst";
  fs::create_directories(src);
  ASSERT_TRUE(WriteFileAtomic(src + "/a.txt", "aaa").ok());
  // The program before the job is the data part ("xDaten"), the files are copied after it.
  const std::string file = home + "/daten.kvc";
  ASSERT_TRUE(WriteFileAtomic(file, JobOf(src, dst,
                                          "APV_Checked=True\r\nAPRV_Text=xDaten\r\nAPAV_Text=\r\n"
                                          "OptSqlQuery_Checked=True\r\nSqlServer1FB_Checked=True\r\nsqlDatabase_Text=" +
                                              home + "/lager.fdb\r\n\r\n[sqlStatement0]\r\nCount=1\r\nItem0=[..]select 1 "
                                              "from rdb$database\r\n"))
                  .ok());
  EXPECT_NE(Run({file, "/run"}), 0);
  EXPECT_NE(Stderr().find("Der Datenteil " + portable + "/karveno-data.so konnte nicht geladen werden: "),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(Read(dst + "/a.txt"), "aaa");
}

}  // namespace
}  // namespace kv
