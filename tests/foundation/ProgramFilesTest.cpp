#include <gtest/gtest.h>

#include <string>

#include "foundation/FileHelpers.h"
#include "foundation/ProgramFiles.h"
#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"
#include "support/EnvGuard.h"

using namespace kv;
using test::EnvGuard;

namespace {

class ProgramFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    SetProgramPathForTesting("");
    SetSystemConfigDirForTesting("");
  }
  // A program installed below a prefix: "<prefix>/bin/<name>" beside "<prefix>/lib/karveno".
  void Install(const std::string& name = "karveno") {
    ASSERT_TRUE(ForceDirsW(dir.Path("usr/bin")));
    ASSERT_TRUE(ForceDirsW(dir.Path("usr/lib/karveno")));
    SetProgramPathForTesting(dir.Path("usr/bin/" + name));
  }
  test::TempDir dir;
  EnvGuard home{"HOME", dir.Path("home")};
  EnvGuard config{"XDG_CONFIG_HOME", dir.Path("config")};
  EnvGuard state{"XDG_STATE_HOME", dir.Path("state")};
  EnvGuard data{"XDG_DATA_HOME", dir.Path("data")};
};

TEST_F(ProgramFiles, AProgramInAFolderOfItsUserKeepsItsFilesBesideItself) {
  SetProgramPathForTesting(dir.Path("portable/karveno"));
  ASSERT_TRUE(ForceDirsW(dir.Path("portable")));
  EXPECT_EQ(ProgramSettingsPlace(), SettingsPlace::BesideProgram);
  EXPECT_EQ(GetIniFileName(), dir.Path("portable/karveno.INI"));
  EXPECT_EQ(GetCfgFileName(), dir.Path("portable/karveno.CFG"));
  EXPECT_EQ(SystemSettingsFile(".INI"), "");
  EXPECT_EQ(ProgramLogFolder(), dir.Path("portable"));
}

TEST_F(ProgramFiles, AnInstalledProgramReadsTheSystemDefaultsUnderTheUsersOwnAndWritesNothingBesideItself) {
  Install();
  SetSystemConfigDirForTesting(dir.Path("etc/karveno"));
  EXPECT_EQ(ProgramSettingsPlace(), SettingsPlace::UserConfig);
  EXPECT_EQ(GetIniFileName(), dir.Path("config/karveno/karveno.INI"));
  EXPECT_EQ(GetCfgFileName(), dir.Path("config/karveno/karveno.CFG"));
  EXPECT_EQ(SystemSettingsFile(".CFG"), dir.Path("etc/karveno/karveno.CFG"));
  EXPECT_EQ(ProgramLogFolder(), dir.Path("state/karveno"));

  ASSERT_TRUE(ForceDirsW(dir.Path("etc/karveno")));
  ASSERT_TRUE(ForceDirsW(dir.Path("config/karveno")));
  ASSERT_TRUE(WriteFileAtomic(dir.Path("etc/karveno/karveno.CFG"),
                              "[karveno]\r\nUpdateUrl=https://firma.example/setup.run\r\nUpdatePublicKey=SYSTEM\r\n").ok());
  ASSERT_TRUE(WriteFileAtomic(dir.Path("config/karveno/karveno.CFG"), "[karveno]\r\nUpdatePublicKey=USER\r\n").ok());
  const IniFile cfg = LoadProgramSettings(".CFG");
  EXPECT_EQ(cfg.ReadString("karveno", "UpdateUrl", ""), "https://firma.example/setup.run");
  EXPECT_EQ(cfg.ReadString("karveno", "UpdatePublicKey", ""), "USER");
  EXPECT_EQ(cfg.FileName(), dir.Path("config/karveno/karveno.CFG"));
}

TEST_F(ProgramFiles, AnInstalledProgramWithoutSettingsFilesReadsDefaults) {
  Install();
  SetSystemConfigDirForTesting(dir.Path("etc/karveno"));
  const IniFile ini = LoadProgramSettings(".INI");
  EXPECT_EQ(ini.ReadString("KVN", "Debug1", "0"), "0");
  EXPECT_FALSE(PathExists(dir.Path("config/karveno")));
}

TEST_F(ProgramFiles, ThePerUserDataFolderIsTheProgramsOwnAndTheFolderOfEarlierVersionsIsStillFound) {
  Install();
  const std::string current = dir.Path("data/karveno");
  const std::string legacy = dir.Path("data/Brodalwick/karveno");
  EXPECT_EQ(LegacyPerUserDataDir(), legacy);
  EXPECT_EQ(GetAppDataDir(), current);  // neither exists: the new place
  ASSERT_TRUE(ForceDirsW(legacy));
  EXPECT_EQ(GetAppDataDir(), legacy);  // only the old one: its files are found
  ASSERT_TRUE(ForceDirsW(current));
  EXPECT_EQ(GetAppDataDir(), current);  // both: the new place
}

TEST_F(ProgramFiles, ARenamedProgramKeepsFoldersOfItsOwnBelowTheProgramsFolders) {
  Install("kvtest");
  EXPECT_EQ(GetAppDataDir(), dir.Path("data/karveno/kvtest"));
  EXPECT_EQ(GetIniFileName(), dir.Path("config/karveno/kvtest/kvtest.INI"));
  EXPECT_EQ(UserStateDir(), dir.Path("state/karveno/kvtest"));
}

}  // namespace
