// The import, script and export folders of a data part on a share are read and written
// in the mount the share's login made, and the SQL memo names them as the job does; a
// folder on a share that is not mounted is reported as not connected and never made
// under its own name (which would be a folder of the local root).
#include <filesystem>

#include "DataOpsTestEnv.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"

namespace kv::test {
namespace {

class DataFoldersOnShare : public DataOpsFb {
 protected:
  void SetUp() override {
    DataOpsFb::SetUp();
    if (HasFatalFailure()) return;
    mount_ = dir_ + "/mnt";
    std::filesystem::create_directories(mount_ + "/imp");
    WriteText(mount_ + "/imp/a.csv", "Nr;Name\n7;Oslo\n8;Bergen\n");
    WriteText(mount_ + "/imp/s.sql", "select 1 from rdb$database\n");
    // As the share's login leaves it: mounted, and noted as its mount.
    const std::string mnt = mount_;
    SetMountTableForTesting([mnt] { return "36 25 0:44 / " + mnt + " rw,relatime shared:1 - cifs //srv/daten rw\n"; });
    NoteShareMount("srv", "daten", mount_);
    JobSession& s = app_.Session;
    s.Opt("optSqlImpTyp3").SetChecked(true);
    s.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
    s.Opt("sqlimpFile").SetText("a.csv");
    s.Opt("sqlScriptFile").SetText("s.sql");
    s.Opt("sqlExpFile").SetText("bericht.txt");
    s.Opt("OptSqlExpTyp3").SetChecked(true);
  }
  void TearDown() override {
    ForgetShareMount("srv", "daten");
    SetMountTableForTesting(nullptr);
    DataOpsFb::TearDown();
  }
  std::string mount_;
};

TEST_F(DataFoldersOnShare, AreReachedInTheSharesMount) {
  // The import (and script) folder and the export folder as the job names them; the
  // memo names the export file as the job's folder and name join.
  const struct {
    const char* name;
    std::string imp, exp;
  } cases[] = {
      {"slashes", "//srv/daten/imp", "//srv/daten/aus"},
      {"backslashes", "\\\\srv\\daten\\imp", "\\\\srv\\daten\\aus2"},
      {"an address", "smb://srv/daten/imp/", "smb://srv/daten/aus3"},
  };
  const std::string local[] = {mount_ + "/aus/bericht.TXT", mount_ + "/aus2/bericht.TXT", mount_ + "/aus3/bericht.TXT"};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_.Log.dxMemoSql.Clear();
    app_.Session.Opt("sqlImpFolder").SetText(c.imp);
    app_.Session.Opt("sqlScriptFolder").SetText(c.imp);
    app_.Session.Opt("sqlExpFolder").SetText(c.exp);
    ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
    ASSERT_EQ(Cds().AllRows().size(), 2u) << MemoDump(Sql());
    ops_->Import().SqlImpScriptPropertiesButtonClick();
    EXPECT_NE(app_.Session.SqlStatement.Text().find("rdb$database"), std::string::npos) << MemoDump(Sql());
    ops_->Export().sqlExpSavePropertiesButtonClick();
    EXPECT_TRUE(FileExists(local[i++])) << MemoDump(Sql());
    EXPECT_TRUE(MemoHas(Sql(), c.exp + "/bericht.TXT")) << MemoDump(Sql());
    EXPECT_FALSE(MemoHas(Sql(), mount_)) << MemoDump(Sql());
    EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  }
  EXPECT_FALSE(std::filesystem::exists("/srv/daten"));
}

TEST_F(DataFoldersOnShare, AShareThatIsNotMountedIsNotConnected) {
  app_.Session.Opt("sqlImpFolder").SetText("//srv/andere/imp");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  EXPECT_TRUE(MemoHas(Sql(), "Freigabe oder Laufwerk ist nicht verbunden: //srv/andere/imp/a.csv")) << MemoDump(Sql());
  EXPECT_TRUE(Cds().AllRows().empty());
  EXPECT_EQ(app_.ErrorSql, 1);

  run_.Flags().kvnBreak = false;
  app_.Session.Opt("sqlImpFolder").SetText("//srv/daten/imp");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  ASSERT_EQ(Cds().AllRows().size(), 2u) << MemoDump(Sql());
  app_.Session.Opt("sqlExpFolder").SetText("//srv/andere/aus");
  ops_->Export().sqlExpSavePropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "Freigabe oder Laufwerk ist nicht verbunden: //srv/andere/aus/")) << MemoDump(Sql());
  EXPECT_FALSE(std::filesystem::exists("/srv/andere"));
  // Started by hand, each operation counts its errors anew.
  EXPECT_EQ(app_.ErrorSql, 1);
}

}  // namespace
}  // namespace kv::test
