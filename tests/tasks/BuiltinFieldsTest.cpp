// The built-in commands take the fields of their parameter text as the job writes it and
// expand each field on its own: a value in any field is that field, whatever it holds
// (the line mark "¶", the separator, "*", "?", blanks, a placeholder's text), and edits,
// maps, starts or fetches only what it names.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ProgramTestUtil.h"
#include "foundation/DriveMapping.h"
#include "foundation/ServiceControl.h"
#include "foundation/TextUtils.h"
#include "foundation/net/UrlDownload.h"
#include "support/EnvGuard.h"
#include "support/TestHttpServer.h"

namespace kv::test {
namespace {

const char* const kPilcrow = "\xC2\xB6";

struct FileEditCase {
  const char* name;
  const char* program;
  std::string params;  // %T%: the case's folder, %V%: the value
  std::string value;   // empty: the case's folder
  std::vector<std::pair<std::string, std::string>> before;  // files below %T% and their text
  std::vector<std::pair<std::string, std::string>> after;   // every file below %T% afterwards
};

const std::string kPlanted = std::string("a;foo;bar") + kPilcrow + "victim.txt;root;PWNED";

const FileEditCase kFileEdits[] = {
    {"ReplaceNameWithLineMarkAndSeparator", "xrep", std::string(";") + kPilcrow + "%T%/%V%;foo;bar", kPlanted,
     {{kPlanted, "foo\r\n"}},
     {{kPlanted, "bar\r\n"}}},
    {"ReplaceNameThatIsAMask", "xrep", "%T%/%V% foo bar", "*",
     {{"*", "foo\r\n"}, {"andere.txt", "foo\r\n"}},
     {{"*", "bar\r\n"}, {"andere.txt", "foo\r\n"}}},
    {"ReplaceNameWithQuestionMark", "xrep", "%T%/%V% foo bar", "?.txt",
     {{"?.txt", "foo\r\n"}, {"a.txt", "foo\r\n"}},
     {{"?.txt", "bar\r\n"}, {"a.txt", "foo\r\n"}}},
    {"ReplaceNameWithBlanks", "xrep", "%T%/%V% foo bar", "Kopie von Bericht.txt",
     {{"Kopie von Bericht.txt", "foo\r\n"}, {"Kopie", "foo\r\n"}},
     {{"Kopie von Bericht.txt", "bar\r\n"}, {"Kopie", "foo\r\n"}}},
    {"ReplaceNameHoldingAPlaceholder", "xrep", "%T%/%V% foo bar", "%T%",
     {{"%T%", "foo\r\n"}, {"x.txt", "foo\r\n"}},
     {{"%T%", "bar\r\n"}, {"x.txt", "foo\r\n"}}},
    {"ReplaceFolderWithBlankAndJobMask", "xrep", "%V%/*.txt foo bar", "",
     {{"a.txt", "foo\r\n"}, {"b.log", "foo\r\n"}},
     {{"a.txt", "bar\r\n"}, {"b.log", "foo\r\n"}}},
    {"ReplaceSearchWithSeparator", "xrep", std::string(";") + kPilcrow + "%T%/a.txt;%V%;neu", "alt;text",
     {{"a.txt", "alt;text\r\n"}},
     {{"a.txt", "neu\r\n"}}},
    {"ReplaceReplacementWithSeparatorAndBlank", "xrep", "%T%/a.txt alt %V%", "neu;x y",
     {{"a.txt", "alt\r\n"}},
     {{"a.txt", "neu;x y\r\n"}}},
    {"ReplaceOptionsWithLineMark", "xrep", "%T%/a.txt alt neu %V%", std::string("a ") + kPilcrow + "b.txt alt weg",
     {{"a.txt", "alt alt\r\n"}, {"b.txt", "alt\r\n"}},
     {{"a.txt", "neu neu\r\n"}, {"a.txt.bak", "alt alt\r\n"}, {"b.txt", "alt\r\n"}}},
    {"ReplacementKeepsTheValuesBlanks", "xrep", "%T%/a.txt alt %V%", " neu  ",
     {{"a.txt", "alt\r\n"}},
     {{"a.txt", " neu  \r\n"}}},
    {"DuplicatesNameThatIsAMask", "xdub", "%T%/%V%", "*",
     {{"*", "x\r\nx\r\n"}, {"andere.txt", "l\r\nl\r\n"}},
     {{"*", "x\r\n"}, {"andere.txt", "l\r\nl\r\n"}}},
    {"DuplicatesNameWithBlanks", "xdub", "%T%/%V%", "Kopie von Bericht.txt",
     {{"Kopie von Bericht.txt", "y\r\ny\r\n"}, {"Kopie", "k\r\nk\r\n"}},
     {{"Kopie von Bericht.txt", "y\r\n"}, {"Kopie", "k\r\nk\r\n"}}},
    {"DuplicatesOptionsWithAPath", "xdub", "%T%/a.txt %V%", "b ../victim.txt",
     {{"a.txt", "z\r\nz\r\n"}},
     {{"a.txt", "z\r\n"}, {"a.txt.bak", "z\r\nz\r\n"}}},
};

class BuiltinFields : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A relative path names the working folder (the home folder for a start from cron).
    ASSERT_TRUE(MoveIntoTemp());
  }
  std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out[e.path().filename().string()] = ReadText(e.path());
    return out;
  }
};

TEST_F(BuiltinFields, AValueInAnyFieldOfAFileEditIsThatField) {
  for (const FileEditCase& c : kFileEdits) {
    SCOPED_TRACE(c.name);
    const std::string folder = tmp.Path(std::string("Eigene Dateien ") + c.name);
    tmp.MakeDir(std::string("Eigene Dateien ") + c.name);
    for (const auto& [name, text] : c.before) WriteFile(folder + "/" + name, text);
    WriteFile(tmp.Path("victim.txt"), "root:x:0:0\r\n");
    vars = {{"T", folder}, {"V", c.value.empty() ? folder : c.value}};
    EXPECT_TRUE(Run(c.program, c.params)) << app.Log.dxMemoErr.Text();
    EXPECT_EQ(FilesBelow(folder), (std::map<std::string, std::string>(c.after.begin(), c.after.end())));
    EXPECT_EQ(ReadText(tmp.Path("victim.txt")), "root:x:0:0\r\n");
    EXPECT_EQ(app.ErrorExtern, 0);
  }
}

// One field, whatever the value holds: the number of "xfrei", the file of "xsepa".
TEST_F(BuiltinFields, AValueIsTheWholeFieldOfOneFieldCommands) {
  vars = {{"V", "1 ; 2"}};
  EXPECT_FALSE(Run("xfrei", "%V%"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "( xfrei 1 ; 2 )  falscher Parameter")) << app.Log.dxMemoErr.Text();
  vars = {{"V", "1"}};
  EXPECT_TRUE(Run("xfrei", "%V%"));
}

TEST_F(BuiltinFields, AMappedFolderWithBlanksIsOneWordAndThePasswordStaysHidden) {
  SetDriveLinkBaseForTesting(tmp.Path("drives"));
  tmp.MakeDir("Eigene Dateien");
  vars = {{"V", tmp.Path("Eigene Dateien")}, {"PW", "Geheim Zweitwort /user:x"}};
  EXPECT_TRUE(Run("xmap", "Q: %V%")) << app.Log.dxMemoErr.Text();
  EXPECT_EQ(SubstQuery("Q"), tmp.Path("Eigene Dateien"));
  EXPECT_TRUE(Run("xmap", "Q: /d"));
  // A share that cannot be mounted here, its password a value with blanks.
  EXPECT_FALSE(Run("xmap", "S: //no-such-host-kv/share %PW% /user:anna"));
  EXPECT_FALSE(AnyHas(app, "Geheim"));
  EXPECT_FALSE(AnyHas(app, "Zweitwort"));  // the part after the blank, never part of a time stamp
  SetDriveLinkBaseForTesting("");
}

// systemctl on a private PATH records its arguments.
TEST_F(BuiltinFields, AServiceNameFromAValueIsOneArgument) {
  tmp.MakeDir("bin");
  const std::string got = tmp.Path("systemctl.args");
  Script("bin/systemctl", "printf '%s\\0' \"$@\" >> '" + got + "'\necho LoadState=not-found\necho ActiveState=inactive");
  bool ok = false;
  {
    const test::EnvGuard path("PATH");
    const char* old = std::getenv("PATH");
    path.Set(tmp.Path("bin") + ":" + (old ? old : ""));
    vars = {{"V", "mein dienst;reboot"}};
    ok = Run("xservice", "start %V%");
  }
  EXPECT_FALSE(ok);  // the stand-in knows no service
  const std::string args = ReadText(got);
  EXPECT_NE(args.find(std::string("start\0--\0mein dienst;reboot\0", 26)), std::string::npos);
  EXPECT_EQ(args.find(std::string("\0reboot\0", 8)), std::string::npos);
}

TEST_F(BuiltinFields, AServiceNameKeepsTheBlanksOfItsValue) {
  tmp.MakeDir("bin");
  const std::string got = tmp.Path("systemctl.args");
  Script("bin/systemctl", "printf '%s\\0' \"$@\" >> '" + got + "'\necho LoadState=not-found\necho ActiveState=inactive");
  {
    const test::EnvGuard path("PATH");
    const char* old = std::getenv("PATH");
    path.Set(tmp.Path("bin") + ":" + (old ? old : ""));
    vars = {{"V", "dienst  "}};
    EXPECT_FALSE(Run("xservice", " start %V% "));  // the stand-in knows no service
  }
  EXPECT_NE(ReadText(got).find(std::string("start\0--\0dienst  \0", 18)), std::string::npos);
}

TEST_F(BuiltinFields, TheRestOfABatchLineGivesOneArgumentAValue) {
  const test::EnvGuard runtime("XDG_RUNTIME_DIR", tmp.Path(""));
  const std::string out = tmp.Path("bat.args");
  vars = {{"V", "Kopie von X;touch " + tmp.Path("PWNED")}};
  EXPECT_TRUE(Run("xBat %V% zwei", "printf '%s\\0' \"$@\" > '" + out + "'"));
  EXPECT_EQ(ReadText(out), vars["V"] + std::string(1, '\0') + "zwei" + std::string(1, '\0'));
  EXPECT_FALSE(FileExists(tmp.Path("PWNED")));
}

// The address of "http": the server sees the value encoded where it stands.
TEST_F(BuiltinFields, AValueInAnAddressChangesNoOtherPartOfTheRequest) {
  TestHttpServer& server = TestHttpServer::Get();
  DownloadLimits limits;
  limits.caFile = server.caFile();
  SetDownloadLimits(limits);
  const std::string target = tmp.Path("echo.txt");
  vars = {{"V", "a?x=1#b&c=d e%2F/\xC3\xA4"}};
  EXPECT_TRUE(Run(server.Http("/echo/%V%/q?name=%V%&x=1"), target)) << app.Log.dxMemoErr.Text();
  const std::string encoded = "a%3Fx%3D1%23b%26c%3Dd%20e%252F%2F%C3%A4";
  EXPECT_EQ(ReadText(target), "/echo/" + encoded + "/q?name=" + encoded + "&x=1");
  // The file is one field too.
  vars["F"] = tmp.Path("Eigene Dateien/seite #1.txt");
  tmp.MakeDir("Eigene Dateien");
  EXPECT_TRUE(Run(server.Http("/echo/x"), "%F%")) << app.Log.dxMemoErr.Text();
  EXPECT_EQ(ReadText(vars["F"]), "/echo/x");
  SetDownloadLimits({});
}

// The address is the program text as the runner expanded it for the line: a value that
// differs with each expansion (a time stamp) is the same in the request and the protocol.
TEST_F(BuiltinFields, AnAddressIsExpandedOnceWithItsLine) {
  TestHttpServer& server = TestHttpServer::Get();
  DownloadLimits limits;
  limits.caFile = server.caFile();
  SetDownloadLimits(limits);
  int expansions = 0;
  engine.SetExpander([&expansions](RunState&, std::string_view text, TDateTime) {
    ExpandedText out;
    for (std::size_t p; (p = text.find("%N%")) != std::string_view::npos; text.remove_prefix(p + 3)) {
      out.AddText(text.substr(0, p));
      out.AddValue("stamp" + std::to_string(++expansions), "%N%");
    }
    out.AddText(text);
    return out;
  });
  const std::string target = tmp.Path("once.txt");
  EXPECT_TRUE(Run(server.Http("/echo/%N%"), target)) << app.Log.dxMemoErr.Text();
  EXPECT_EQ(expansions, 1);
  EXPECT_EQ(ReadText(target), "/echo/stamp1");
  EXPECT_TRUE(AnyHas(app, server.Http("/echo/stamp1")));
  SetDownloadLimits({});
}

}  // namespace
}  // namespace kv::test
