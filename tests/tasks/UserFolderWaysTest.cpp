// Every way a folder the user names comes in - QUELLE and ZIEL on the command line,
// "/Q=", "/Z=", the job's folders, the protocol folder, "/log=", "/INI=" - and every
// form it may be written in arrive at the same folder of this file system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/FolderPlaces.h"
#include "engine/services/RunContext.h"
#include "foundation/SystemHelpers.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "jobs/state/AppState.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"
#include "platform/TempDir.h"
#include "support/WorkingFolderGuard.h"
#include "tasks/protocol/RunProtocol.h"

namespace kv {
namespace {

std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

struct ProtocolContext : RunContext {
  using RunContext::RunContext;
};

class UserFolderWays : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"base", "share", "laufwerk", "drives", "abs", "src"})
      std::filesystem::create_directories(t.Path(d));
    ASSERT_EQ(::symlink(t.Path("laufwerk").c_str(), t.Path("drives/X").c_str()), 0);
    const std::string share = t.Path("share");
    SetMountTableForTesting([share] {
      return "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 22 0:40 / " + share + " rw - cifs //nas/daten rw\n";
    });
    SetDriveLinkFolderSource([this] { return t.Path("drives"); });
    ASSERT_EQ(::chdir(t.Path("base").c_str()), 0);
  }
  void TearDown() override {
    SetMountTableForTesting(nullptr);
    SetDriveLinkFolderSource(nullptr);
    SetCommandLineArgs(std::vector<std::string>{});
  }

  OptionList Join(std::vector<std::string> args) {
    CommandLineInput in;
    in.args = std::move(args);
    in.currentDir = t.Path("base");
    in.newTempJobFile = [this] { return t.Path("T.TMP"); };
    return JoinCommandLine(in).options;
  }

  test::WorkingFolderGuard cwd;
  test::TempDir t;
};

TEST_F(UserFolderWays, EveryWayInAndEveryFormArriveAtOneFolder) {
  struct Form {
    const char* name;
    std::string text;
    std::string folder;  // where it lies, below the test's folder
  };
  const Form forms[] = {
      {"absolute", t.Path("abs/ziel"), "abs/ziel"},
      {"relative", "rel/ziel", "base/rel/ziel"},
      {"backslashes", "\\\\nas\\daten\\ziel", "share/ziel"},
      {"slashes", "//nas/daten/ziel", "share/ziel"},
      {"an address", "smb://nas/daten/ziel", "share/ziel"},
      {"a drive", "X:\\ziel", "laufwerk/ziel"},
      {"a drive with its trailing backslash", "X:\\ziel\\", "laufwerk/ziel"},
      {"a comma", t.Path("abs/ziel,neu"), "abs/ziel,neu"},
      {"blanks", "X:\\mit Leer zeichen", "laufwerk/mit Leer zeichen"},
      {"umlauts", "//nas/daten/Übergröße", "share/Übergröße"},
      {"a leading dash", "-ziel", "base/-ziel"},
  };
  // A way in: the folder text the user gives, and the local folder the program takes
  // for it.
  struct Way {
    const char* name;
    std::function<std::string(const std::string&)> arrives;
  };
  FolderPlaces places;  // how a run places the job's folders (source, target, archive, version)
  const Way ways[] = {
      {"QUELLE", [&](const std::string& f) { return places.Local(Join({f, t.Path("src")}).Value("/Q=")); }},
      {"ZIEL", [&](const std::string& f) { return places.Local(Join({t.Path("src"), f}).Value("/Z=")); }},
      {"/Q=", [&](const std::string& f) { return places.Local(Join({"j.kvc", "/Q=" + f}).Value("/Q=")); }},
      {"/Z=", [&](const std::string& f) { return places.Local(Join({"j.kvc", "/Z=" + f}).Value("/Z=")); }},
      {"/A=", [&](const std::string& f) { return places.Local(Join({"j.kvc", "/A=" + f}).Value("/A=")); }},
      {"/V=", [&](const std::string& f) { return places.Local(Join({"j.kvc", "/V=" + f}).Value("/V=")); }},
      {"protocol folder",
       [&](const std::string& f) {
         RunState app;
         app.Session.SetJobFileName(t.Path("base/auftrag.kvc"));  // a relative folder lies beside it
         app.Session.Opt("LogDatei").SetText("p.log");
         ProtocolContext context{app};
         RunProtocol proto;
         ProtocolRun run;
         run.LogFolder = f;
         return ExtractFileDir(proto.ProtocolFileNames(context, run).first);
       }},
      {"/log=",
       [&](const std::string& f) {
         SetCommandLineArgs({"karveno", "/log=" + f, "/run"});
         return CmdLineFolderValue("/log=");
       }},
      {"/INI=",
       [&](const std::string& f) {
         AppState app;
         app.Optionen = Join({"/INI=" + f + (f.back() == '\\' ? "" : f.find('\\') != std::string::npos ? "\\" : "/") +
                              "j.kvc"});
         StartFolders folders;
         folders.current = t.Path("base") + "/";
         if (const Status st = SettleJobFile(app, folders); !st) return "error: " + st.text;
         return ExtractFileDir(app.Session.JobFileName());
       }},
  };
  for (const Form& form : forms) {
    std::filesystem::create_directories(t.Path(form.folder));  // "/log=" takes only a folder that is there
    // The job keeps a share or drive as the user wrote it: the protocol shows it so.
    if (NamesShareOrDrive(form.text)) {
      EXPECT_EQ(Join({t.Path("src"), form.text}).Value("/Z="), form.text) << form.name;
      EXPECT_EQ(Join({form.text, t.Path("src")}).Value("/Q="), form.text) << form.name;
    }
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + ", " + form.name + ": " + form.text);
      EXPECT_EQ(WithoutTrailingSlash(way.arrives(form.text)), t.Path(form.folder));
    }
  }
}

TEST_F(UserFolderWays, AShareOrDriveThatIsNotThereNeverBecomesALocalFolder) {
  for (const std::string text : {"\\\\nas\\fehlt\\ziel", "//nas/fehlt/ziel", "Q:\\ziel\\"}) {
    SCOPED_TRACE(text);
    // As source or target it stays as written, for the run to report.
    EXPECT_EQ(Join({t.Path("src"), text}).Value("/Z="), text);
    EXPECT_EQ(Join({text, t.Path("src")}).Value("/Q="), text);
    // "/log=" is then not given; "/INI=" ends the start.
    SetCommandLineArgs({"karveno", "/log=" + text});
    EXPECT_EQ(CmdLineFolderValue("/log="), "");
    AppState app;
    app.Optionen.Add("/INI=" + text + "j.kvc");
    StartFolders folders;
    folders.current = t.Path("base") + "/";
    const Status st = SettleJobFile(app, folders);
    EXPECT_FALSE(st);
    EXPECT_NE(st.text.find("nicht verbunden"), std::string::npos) << st.text;
  }
  // Nothing was made below the current folder in its name.
  EXPECT_TRUE(std::filesystem::is_empty(t.Path("base")));
}

}  // namespace
}  // namespace kv
