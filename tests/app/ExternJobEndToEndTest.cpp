// A job file with programs before all jobs, before and after the job, and after each
// copied file (the checksum of every copied file into a list), run with "JOBFILE /run".
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using ExternJobEndToEnd = test::ProgramRunTest;

TEST_F(ExternJobEndToEnd, ProgramsAroundTheRunTheJobAndEachFile) {
  const std::string src = home + "/src", dst = home + "/dst";
  fs::create_directories(src);
  // A file name with shell characters: its checksum line must name it, and run nothing.
  const std::string odd = "b $(touch PWNED) & c.txt";
  ASSERT_TRUE(WriteFileAtomic(src + "/a.txt", "aaa").ok());
  ASSERT_TRUE(WriteFileAtomic(src + "/" + odd, "bbb").ok());
  const std::string list = home + "/liste.txt";
  const std::string job =
      "[JobList]\r\n0Sicherung=1\r\n\r\n"
      "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + dst +
      "\r\nSaveLog_Checked=True\r\nSummeLog_Checked=True\r\nErrorLog_Checked=True\r\n"
      "APV_Checked=True\r\nAPRV_Text=/bin/sh\r\nAPAV_Text=-c \"echo vorher > " + home + "/vorher.txt\"\r\n"
      "APW1_Checked=True\r\nAPZ1_Value=20\r\n"
      "APN_Checked=True\r\nAPRN_Text=\r\nAPAN_Text=echo nachher > " + home + "/nachher.txt\r\n"
      "APW_Checked=True\r\nAPZ_Value=20\r\n"
      "APND1_Checked=True\r\nAPNDPR_Text=\r\nAPNDPP_Text=cd " + dst + " && sha1sum -- %zdatei% >> " + list + "\r\n"
      "APNDW_Checked=True\r\nAPNDZ_Value=20\r\n\r\n"
      "[common]\r\nFormVersion=0\r\nSummeLog_Checked=True\r\nSummeLog_State=cbsChecked\r\nXPV_Checked=True\r\nXPRV_Text=/bin/echo\r\nXPAV_Text=vor allen\r\n"
      "XPW_Checked=True\r\nXPZ_Value=20\r\n"
      "XPN_Checked=True\r\nXPRN_Text=/bin/false\r\nXPAN_Text=\r\n\r\n";
  const std::string file = home + "/programme.kvc";
  ASSERT_TRUE(WriteFileAtomic(file, job).ok());
  // The program after all jobs fails (/bin/false): an error of the run, status 4.
  ASSERT_EQ(Run({file, "/run"}), 4) << Stderr();

  EXPECT_EQ(Read(home + "/vorher.txt"), "vorher\n");
  EXPECT_EQ(Read(home + "/nachher.txt"), "nachher\n");
  const std::string sums = Read(list);
  EXPECT_NE(sums.find("7e240de74fb1ed08fa08d38063f6a6a91462a815  " + dst + "/a.txt"), std::string::npos) << sums;
  EXPECT_NE(sums.find(dst + "/" + odd), std::string::npos) << sums;
  EXPECT_FALSE(fs::exists(home + "/PWNED"));
  EXPECT_FALSE(fs::exists(dst + "/PWNED"));

  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u);
  const std::string protocol = Read(full[0]);
  EXPECT_NE(protocol.find("( /bin/echo vor allen ... ) normal beendet"), std::string::npos) << protocol << Stderr();
  EXPECT_NE(protocol.find("( /bin/sh -c \"echo vorher > "), std::string::npos);
  EXPECT_NE(protocol.find("( /bin/sh /C echo nachher > " + home + "/nachher.txt ... ) normal beendet"),
            std::string::npos);
  // The lines show the values as they are; the shell got them as variables.
  EXPECT_NE(protocol.find("sha1sum -- " + dst + "/a.txt >>"), std::string::npos);
  // The program after all jobs fails: its own end line and the counted error.
  EXPECT_NE(protocol.find("( /bin/false  ... ) mit Fehler beendet (Status 1)"), std::string::npos);
  EXPECT_NE(protocol.find("endete mit Status 1"), std::string::npos);
}

// "Bei Fehler alle Aufträge abbrechen": the program before all jobs fails, so no job of
// the run starts (each job start used to clear the mark again).
TEST_F(ExternJobEndToEnd, AFailedProgramBeforeAllJobsStopsTheRunWithXpf) {
  const std::string src = home + "/src";
  fs::create_directories(src);
  ASSERT_TRUE(WriteFileAtomic(src + "/a.txt", "aaa").ok());
  std::string job = "[JobList]\r\n0Eins=1\r\n1Zwei=1\r\n\r\n";
  for (int i = 0; i < 2; ++i)
    job += "[job" + std::to_string(i) + "]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + home +
           "/dst" + std::to_string(i) + "\r\nSaveLog_Checked=True\r\nSummeLog_Checked=True\r\n\r\n";
  job += "[common]\r\nFormVersion=0\r\nSummeLog_Checked=True\r\nSummeLog_State=cbsChecked\r\n"
         "XPV_Checked=True\r\nXPRV_Text=/bin/false\r\nXPAV_Text=\r\nXPW_Checked=True\r\nXPZ_Value=20\r\n"
         "XPF_Checked=True\r\n\r\n";
  const std::string file = home + "/abbruch.kvc";
  ASSERT_TRUE(WriteFileAtomic(file, job).ok());
  EXPECT_EQ(Run({file, "/run"}), 4) << Stderr();
  EXPECT_FALSE(fs::exists(home + "/dst0/a.txt"));
  EXPECT_FALSE(fs::exists(home + "/dst1/a.txt"));
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u) << Stderr();
  const std::string protocol = Read(full[0]);
  EXPECT_NE(protocol.find("( /bin/false  ... ) mit Fehler beendet"), std::string::npos) << protocol;
  // The protocol file is Windows-1252: only the ASCII parts of the line are looked for.
  EXPECT_NE(protocol.find("Opt.[x] Bei Fehler alle Auftr"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("abbrechen, kein Auftrag wird ausgef"), std::string::npos) << protocol;
  EXPECT_NE(Stdout().find("KARVENO: 0 kopiert"), std::string::npos) << Stdout();
}

TEST_F(ExternJobEndToEnd, RootsAndWalkedNamesAreExpandedOnce) {
  // The source root comes from a variable whose value holds "%jahr%" as a name; a
  // folder and a file below it are named like placeholders too.
  const std::string src = home + "/q%jahr%", dst = home + "/dst";
  fs::create_directories(src + "/%ziel%");
  ASSERT_TRUE(WriteFileAtomic(src + "/%ziel%/x%zdatei%y.txt", "x").ok());
  const std::string list = home + "/liste.txt";
  const std::string job =
      "[JobList]\r\n0Sicherung=1\r\n\r\n"
      "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=%KV_TEST_QUELLE%\r\nZielPfad_Text=" + dst +
      "/z%jahr%\r\nOptSubPfad_Checked=True\r\nSaveLog_Checked=True\r\nSummeLog_Checked=True\r\n"
      "APND1_Checked=True\r\nAPNDPR_Text=\r\nAPNDPP_Text=printf '[%s]' %zdatei% >> " + list + "\r\n"
      "APNDW_Checked=True\r\nAPNDZ_Value=20\r\n\r\n"
      "[common]\r\nFormVersion=0\r\nSummeLog_Checked=True\r\nSummeLog_State=cbsChecked\r\n\r\n";
  const std::string file = home + "/einmal.kvc";
  ASSERT_TRUE(WriteFileAtomic(file, job).ok());
  ASSERT_EQ(Run({file, "/run"}, "KV_TEST_QUELLE=" + src), 0) << Stderr();

  // Only the target's job text is expanded; the walked names stay as they are.
  const std::string year = std::to_string(1900 + [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm.tm_year;
  }());
  const std::string copied = dst + "/z" + year + "/%ziel%/x%zdatei%y.txt";
  EXPECT_TRUE(fs::exists(copied)) << Stderr();
  EXPECT_EQ(Read(list), "[" + copied + "]");
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u);
  EXPECT_NE(Read(full[0]).find("Q.Ordner = " + src + "/"), std::string::npos) << Read(full[0]);
}

}  // namespace
}  // namespace kv
