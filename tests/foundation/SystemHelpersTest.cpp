#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/SecretSwitches.h"
#include "foundation/FoundationLists.h"
#include "foundation/MemoryStatus.h"
#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"
#include "support/EnvGuard.h"

using namespace kv;

namespace {

using test::EnvGuard;

class SystemHelpers : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramPathForTesting("/opt/kv/karveno"); }
  void TearDown() override {
    SetProgramPathForTesting("");
    SetCommandLineArgs(std::vector<std::string>{});
    SetIdleSecondsSource({});
  }
  test::TempDir dir;
};

}  // namespace

TEST_F(SystemHelpers, ProgramFileNames) {
  EXPECT_EQ(GetExeFileName(), "/opt/kv/karveno");
  EXPECT_EQ(GetProgramFile(), "/opt/kv/karveno");
  EXPECT_EQ(GetExeDir(), "/opt/kv");
  EXPECT_EQ(GetExeBaseName(), "karveno");
  EXPECT_EQ(GetHtmFileName(), "/opt/kv/karveno.HTM");
  const struct {
    const char* suffix;
    const char* name;
  } cases[] = {{"", "karveno.INI"}, {"  ", "karveno.INI"}, {"KVC", "karveno.KVC"},
               {" KVC ", "karveno.KVC"}, {"-SET.INI", "karveno-SET.INI"}};
  for (const auto& c : cases) EXPECT_EQ(ExeBasedFileName(c.suffix), c.name) << c.suffix;
  // A program in a folder this user may write keeps its INI beside itself.
  SetProgramPathForTesting(dir.Path("karveno.bin"));
  EXPECT_EQ(GetExeBaseName(), "karveno");
  EXPECT_EQ(GetIniFileName(), dir.Path("karveno.INI"));
  EXPECT_EQ(GetCfgFileName(), dir.Path("karveno.CFG"));
}

TEST_F(SystemHelpers, RealProgramPath) {
  SetProgramPathForTesting("");
  EXPECT_FALSE(GetExeFileName().empty());
  EXPECT_TRUE(FileExists(GetExeFileName()));
  EXPECT_EQ(GetExeDir() + "/" + GetExeBaseName() + ExtractFileExt(GetExeFileName()), GetExeFileName());
}

TEST_F(SystemHelpers, PerUserFolders) {
  EnvGuard data("XDG_DATA_HOME", dir.Path("data"));
  EnvGuard home("HOME", dir.Path("home"));
  EnvGuard config("XDG_CONFIG_HOME", dir.Path("config"));
  EXPECT_EQ(GetAppDataDir(), dir.Path("data") + "/karveno");
  EXPECT_EQ(GetUserStartupDir(), dir.Path("config") + "/autostart");
  EXPECT_EQ(GetDesktopDir(), dir.Path("home") + "/Desktop");
  ASSERT_TRUE(dir.MakeDir("config"));
  ASSERT_TRUE(WriteFileAtomic(dir.Path("config/user-dirs.dirs"),
                              "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n").ok());
  EXPECT_EQ(GetDesktopDir(), dir.Path("home") + "/Schreibtisch");
  EnvGuard dirs("XDG_CONFIG_DIRS", "/etc/xdg-test:/etc/xdg");
  EXPECT_EQ(GetCommonStartupDir(), "/etc/xdg-test/autostart");
}

TEST_F(SystemHelpers, CommandLine) {
  SetCommandLineArgs({"/opt/kv/karveno", "/data/my jobs.kvc", "/start", ""});
  EXPECT_EQ(CommandLineArgs().size(), 4u);
  EXPECT_EQ(CommandLineText(), "/opt/kv/karveno \"/data/my jobs.kvc\" /start \"\"");
  EXPECT_EQ(CommandLineParams(), "\"/data/my jobs.kvc\" /start \"\"");
  const char* argv[] = {"karveno", "/x"};
  SetCommandLineArgs(2, argv);
  EXPECT_EQ(CommandLineText(), "karveno /x");
}

TEST_F(SystemHelpers, CmdLineFolderValue) {
  ASSERT_TRUE(dir.MakeDir("Logs"));
  ASSERT_TRUE(dir.MakeDir("Logs,alt"));
  const std::string logs = dir.Path("Logs");
  const struct {
    std::vector<std::string> args;
    const char* sw;
    std::string value;
  } cases[] = {
      {{"karveno", "/log=" + logs + ",alt", "/start"}, "/log=", logs + ",alt"},  // the comma is the name's
      {{"karveno", "/log=" + logs + ",", "/start"}, "/log=", ""},
      {{"karveno", "/LOG=" + logs}, "/log=", logs},
      {{"karveno", "/start", "/log=" + logs}, " /log= ", logs},
      {{"karveno", "/Q=/srv/log=" + logs}, "/log=", ""},  // a value's text is no switch
      {{"karveno", "/log=" + logs + "/missing", "/start"}, "/log=", ""},
      {{"karveno", "/log="}, "/log=", ""},
      {{"karveno", "/start"}, "/log=", ""},
      {{"karveno", "/log=" + logs}, "  ", ""},
      {{"/log=" + logs}, "/log=", ""},  // the program itself is no argument
  };
  for (const auto& c : cases) {
    SetCommandLineArgs(c.args);
    EXPECT_EQ(CmdLineFolderValue(c.sw), c.value) << CommandLineText();
  }
}

TEST_F(SystemHelpers, MemoryFigures) {
  MemoryStatus m;
  ASSERT_TRUE(ParseMemInfo("MemTotal:  4194304 kB\nMemFree: 1 kB\nMemAvailable: 1048576 kB\n"
                           "SwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n"
                           "CommitLimit: 4194304 kB\nCommitted_AS: 5242880 kB\n",
                           m)
                  .ok());
  EXPECT_EQ(m.totalPhys, 4LL << 30);
  EXPECT_EQ(m.load, 75);
  EXPECT_EQ(m.availVirtual, 0);  // over-committed
  EXPECT_EQ(FormatMemoryStatus(m, msLoad | msTotalPhys | msAvailPhys | msUsedPhys, fbuGB, 1),
            "75 4,0 1,0 3,0");
  EXPECT_EQ(FormatMemoryStatus(m, msTotalVirtual | msTotalPage, fbuGB, 0), "2 4");  // page before virtual
  ASSERT_TRUE(ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 50 kB\n", m).ok());
  EXPECT_EQ(m.availPhys, 200 * 1024);
  EXPECT_FALSE(ParseMemInfo("garbage\n\0\x01", m).ok());
  EXPECT_FALSE(ParseMemInfo("", m).ok());
  EXPECT_GT(GetMemoryMB().value_or(0), 0);
  EXPECT_FALSE(MemoryStatusText(msTotalPhys, fbuMB, 0).value_or("").empty());
}

TEST_F(SystemHelpers, FormatBytesUnit) {
  const std::int64_t g = 1LL << 30;
  EXPECT_EQ(FormatBytesUnit(0, 2, 1234567), "1.234.567 ");
  EXPECT_EQ(FormatBytesUnit(fbuKB, 0, 2048), "2 ");
  EXPECT_EQ(FormatBytesUnit(fbuMB | fbuKB, 1, 3 * (1LL << 20)), "3,0 ");
  EXPECT_EQ(FormatBytesUnit(fbuGB | fbuMB, 1, 3 * g / 2), "1,5 ");
  EXPECT_EQ(FormatBytesUnit(fbuTB | fbuGB, 2, 1024 * g), "1,00 ");
}

TEST_F(SystemHelpers, SystemInfoListing) {
  StringList l;
  l.Add("before");
  ShowInfoAll(l);
  ASSERT_GT(l.Count(), 20);
  EXPECT_EQ(l[0], "before");
  EXPECT_EQ(l[1], "");
  EXPECT_NE(l[2].find(" - System-Info"), std::string::npos);
  EXPECT_EQ(l[4].rfind(" Total Memory  : ", 0), 0u);
  EXPECT_NE(l[4].find(" GB"), std::string::npos);
  EXPECT_GE(l.IndexOf(" Drives-Info"), 0);
  EXPECT_GE(l.IndexOf(" RD =Removable   HD =Harddisk   SB =Subst   NW =Network   CD =CD/DVD/BR   "
                      "RM =RAM   ?? =unknown"),
            0);
  bool computer = false;
  for (const std::string& line : l) {
    EXPECT_EQ(line.rfind("System ShowInfo", 0), std::string::npos) << line;
    if (line.rfind(" Computer Name ", 0) == 0) {
      EXPECT_EQ(line.substr(0, 28), " Computer Name            | ");
      computer = true;
    }
  }
  EXPECT_TRUE(computer);
  EXPECT_GE(l.IndexOf(" " + std::string(25, ' ') + "| "), 0);  // separator rows
}

TEST_F(SystemHelpers, TempInfoOnlyWhileItExists) {
  FreeList(tempInfo);
  ShowInfoAll();
  EXPECT_TRUE(tempInfo.Empty());
  CreateList(tempInfo);
  ShowInfoAll();
  EXPECT_GT(tempInfo.Count(), 10);
  ClearTempInfo();
  EXPECT_TRUE(tempInfo.Empty());
  FreeList(tempInfo);
}

TEST_F(SystemHelpers, VersionInfoLines) {
  SetCommandLineArgs({"/opt/kv/karveno", "/start", "job.kvc"});
  StringList l;
  ProgramVersionInfo(&l, true);
  ASSERT_GE(l.Count(), 15);
  EXPECT_EQ(l[0].rfind("FileVersionInfoSize=", 0), 0u);
  EXPECT_EQ(l[1], "LangCharSetID=040904E4");
  EXPECT_EQ(l[2], "CompanyName=Brodalwick");
  EXPECT_FALSE(ProgFileVersion.empty());
  EXPECT_EQ(l[4], "FileVersion=" + ProgFileVersion);
  EXPECT_EQ(l[7], "LegalTradeMarks=?");
  EXPECT_EQ(l[8], "OriginalFilename=karveno");
  EXPECT_EQ(l[11], "Comments=?");
  EXPECT_EQ(l[12].rfind("Program-FileDate=", 0), 0u);
  EXPECT_EQ(l[14], "Program-FileName=/opt/kv/karveno");
  EXPECT_EQ(l[15], "Program-StartPar=/start job.kvc");
  EXPECT_EQ(ProgVersionTitle, "Brodalwick - karveno - " + ProgFileVersion);
  EXPECT_EQ(GetProgShortName(), "karveno");

  StringList plain;
  plain.Add("kept");
  ProgramVersionInfo(&plain, false);
  EXPECT_EQ(plain[0], "kept");
  EXPECT_EQ(plain[2], "040904E4");
  EXPECT_EQ(plain[3], "Brodalwick");
  EXPECT_EQ(plain[15], "Program-FileName=/opt/kv/karveno");
  EXPECT_EQ(plain[16], "Program-StartPar=/start job.kvc");
  ProgramVersionInfo(nullptr, true);  // a list of its own
}

TEST_F(SystemHelpers, VersionInfoNeverShowsAPassword) {
  SetSecretSwitchTexts({"/XAQP=", "/htmlpass="});
  SetCommandLineArgs({"/opt/kv/karveno", "job.kvc", "/xaqp=Geheim", "/HTMLPASS=a/b", "/XAQU=anna"});
  StringList l;
  ProgramVersionInfo(&l, true);
  SetSecretSwitchTexts({});
  ASSERT_GE(l.Count(), 16);
  EXPECT_EQ(l[15], "Program-StartPar=job.kvc /xaqp=*** /HTMLPASS=*** /XAQU=anna");
}

TEST(SecretSwitches, ValuesAreMaskedUpToTheirEnd) {
  const std::vector<std::string> sw = {"/XAQP=", "/JAZP="};
  const struct {
    const char* text;
    const char* terminators;
    const char* masked;
  } cases[] = {
      {"karveno /XAQP=abc /run", " ", "karveno /XAQP=*** /run"},
      {" /xaqp=a b, /JAZP=c,", ",", " /xaqp=***, /JAZP=***,"},
      {"/XAQP=,/XAQP=x", ",", "/XAQP=,/XAQP=***"},  // an empty value stays empty
      {"/XAQP=x/JAZP=y", " ", "/XAQP=***"},          // the value runs to a terminator
      {"/XAQU=x /XAQPX", " ", "/XAQU=x /XAQPX"},
      {"", " ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSwitchValues(c.text, sw, c.terminators), c.masked) << c.text;
  SetSecretSwitchTexts(sw);
  EXPECT_EQ(MaskSecretSwitches("/JAZP=geheim /run", " "), "/JAZP=*** /run");
  SetSecretSwitchTexts({});
  EXPECT_EQ(MaskSecretSwitches("/JAZP=geheim /run", " "), "/JAZP=geheim /run");
}

TEST(SecretSwitches, AnAddressKeepsItsUserButNotItsPassword) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"smb://anna:geheim@nas/daten", "smb://anna:***@nas/daten"},
      {"karveno SMB://a:b@h/s /run smb://c:d@h/t", "karveno SMB://a:***@h/s /run smb://c:***@h/t"},
      {"smb://anna@nas/daten:2024", "smb://anna@nas/daten:2024"},  // no password; a colon further on
      {"smb://nas/daten/a@b", "smb://nas/daten/a@b"},              // an "@" below the share
      {"smb://anna:@nas/x", "smb://anna:@nas/x"},
      {"smb://", "smb://"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskAddressPasswords(c.text), c.masked) << c.text;
}

TEST_F(SystemHelpers, UserAndIdle) {
  EXPECT_FALSE(GetWinUserName().empty());
  EXPECT_LE(GetWinUserName().size(), 255u);
  EXPECT_EQ(IdleSeconds(), 0);
  SetIdleSecondsSource([] { return 42; });
  EXPECT_EQ(IdleSeconds(), 42);
  SetIdleSecondsSource([] { return -3; });
  EXPECT_EQ(IdleSeconds(), 0);
  GetWorkgroupName();  // no domain here is fine; it must not fail
}
