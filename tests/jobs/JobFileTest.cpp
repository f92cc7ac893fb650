#include "jobs/jobfile/JobFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "JobFileTestUtil.h"
#include "platform/FileSizeLimit.h"
#include "foundation/Trace.h"
#include "jobs/options/OptionDefaults.h"

namespace kv {
namespace {

using test::JobFileDir;

constexpr const char* kTwoJobs =
    "[JobList]\r\n0Erster=1\r\n1Zweiter=0\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/quelle\r\n\r\n"
    "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/zwei\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";

using JobFile = JobFileDir;

TEST_F(JobFile, LoadsTheSelectedJobAndTheList) {
  Write(kTwoJobs);
  JobSession s;
  Open(s, 1);
  ASSERT_EQ(s.JobList.Count(), 2);
  EXPECT_TRUE(s.JobList.Checked(0));
  EXPECT_FALSE(s.JobList.Checked(1));
  EXPECT_EQ(s.JobIndex, 1);
  EXPECT_EQ(s.EditJob, "Zweiter");
  EXPECT_EQ(s.Opt("SuchPfad").Text(), "/zwei");
  EXPECT_FALSE(s.HasChanged);
  EXPECT_EQ(s.WindowCaption(), "karveno Auftrag = " + file);
}

TEST_F(JobFile, OptUpdateGrayedSurvivesSaveAndLoad) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  s.Opt("OptUpdate").SetState(CheckState::Grayed);
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  IniFile ini = Ini();
  EXPECT_EQ(ini.ReadString("job0", "OptUpdate_Checked", ""), "False");
  EXPECT_EQ(ini.ReadString("job0", "OptUpdate_State", ""), "cbsGrayed");
  JobSession t;
  Open(t);
  EXPECT_EQ(t.Opt("OptUpdate").State(), CheckState::Grayed);
}

TEST_F(JobFile, BoxStoringOnlyCheckedLoadsUncheckedWhenSavedGrayed) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  ASSERT_TRUE(s.Opt("OptAKA").AllowGrayed());
  s.Opt("OptAKA").SetState(CheckState::Grayed);
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  EXPECT_EQ(Ini().ReadString("job0", "OptAKA_Checked", ""), "False");
  JobSession t;
  Open(t);
  EXPECT_EQ(t.Opt("OptAKA").State(), CheckState::Unchecked);
}

TEST_F(JobFile, SummeLogFromCommonWins) {
  struct Case {
    const char* commonState;
    CheckState expected;
  };
  for (const Case& c : {Case{"cbsGrayed", CheckState::Grayed}, Case{"CBSGRAYED", CheckState::Grayed},
                        Case{"cbsUnchecked", CheckState::Unchecked}, Case{"nonsense", CheckState::Checked}}) {
    Write(std::string("[JobList]\r\n0A=1\r\n[job0]\r\nSummeLog_Checked=True\r\n[common]\r\nSummeLog_Checked=True\r\n") +
          "SummeLog_State=" + c.commonState + "\r\n");
    JobSession s;
    Open(s);
    EXPECT_EQ(s.Opt("SummeLog").State(), c.expected) << c.commonState;
  }
}

TEST_F(JobFile, CheckedValueForms) {
  Write(
      "[JobList]\r\n0A=1\r\n[job0]\r\nOptMove_Checked=TRUE\r\nOptSync_Checked=true\r\nOptDelete_Checked=1\r\n"
      "ErrorLog_Checked=yes\r\nOptNurNeu_checked=\"True\"\r\n");
  JobSession s;
  Open(s);
  EXPECT_TRUE(s.Opt("OptMove").Checked());
  EXPECT_TRUE(s.Opt("OptSync").Checked());
  EXPECT_FALSE(s.Opt("OptDelete").Checked());  // "1" is no Boolean name: the cleared value stays
  EXPECT_FALSE(s.Opt("ErrorLog").Checked());
  EXPECT_FALSE(s.Opt("OptNurNeu").Checked());
}

// A State entry takes only the three state names (in any case); any other value, and a
// State entry of a box that stores Checked, leave the box as the clear or an earlier
// entry of the same box left it.
TEST_F(JobFile, StateValueForms) {
  struct Case {
    const char* entries;
    const char* option;
    CheckState expected;
  };
  for (const Case& c : {Case{"OptSqlExpCsv6_State=CBSGRAYED", "OptSqlExpCsv6", CheckState::Grayed},
                        Case{"OptTextFind_State=cbschecked", "OptTextFind", CheckState::Checked},
                        Case{"OptTextFind_State=Checked", "OptTextFind", CheckState::Unchecked},
                        Case{"OptArchivBit_State=2", "OptArchivBit", CheckState::Unchecked},
                        Case{"OptUpdate_Checked=True\r\nOptUpdate_State=cbsMaybe", "OptUpdate", CheckState::Checked},
                        Case{"optSqlImpFirstLineFieldNames_State=cbsChecked", "optSqlImpFirstLineFieldNames",
                             CheckState::Unchecked},
                        Case{"optSqlImpFirstLineFieldNames_Checked=true", "optSqlImpFirstLineFieldNames",
                             CheckState::Checked}}) {
    Write(std::string("[JobList]\r\n0A=1\r\n[job0]\r\nFormVersion=0\r\n") + c.entries + "\r\n");
    JobSession s;
    Open(s);
    EXPECT_EQ(s.Opt(c.option).State(), c.expected) << c.entries;
  }
}

TEST_F(JobFile, SpinEditFallbacks) {
  Write("[JobList]\r\n0A=1\r\n[job0]\r\nFormVersion=0\r\nOptHtmlTimeout2_Value=abc\r\nMaxErrors_Value=12x\r\n"
        "diffSekunden_Value=0x1F\r\n");
  JobSession s;
  Open(s);
  EXPECT_EQ(s.Opt("ZielBlock").Value(), 1);  // missing: 0, then raised to 1
  EXPECT_EQ(s.Opt("OptHtmlTimeout1").Value(), 10);
  EXPECT_EQ(s.Opt("OptHtmlTimeout2").Value(), 3600);
  EXPECT_EQ(s.Opt("MaxErrors").Value(), 0);
  EXPECT_EQ(s.Opt("diffSekunden").Value(), 31);
}

TEST_F(JobFile, EmptyJobListCreatesTheFirstJobAndConvertsTheOldFormat) {
  Write("[karveno]\r\nSuchPfad_Text=/alt\r\nOptMove_Checked=True\r\n\r\n[DirExcludeList]\r\n0/tmp=1\r\n\r\n"
        "[common]\r\nFormVersion=0\r\nSaveKonfig_Checked=False\r\nxInfo1_Text=weg\r\n\r\n");
  JobSession s;
  Open(s);
  ASSERT_EQ(s.JobList.Count(), 1);
  EXPECT_EQ(s.JobList.Items[0].text, "Neu 2026.12.14-10:00:00:000");
  EXPECT_TRUE(s.JobList.Checked(0));
  EXPECT_EQ(s.EditJob, "Neu 2026.12.14-10:00:00:000");
  EXPECT_EQ(s.JobIndex, 0);
  EXPECT_FALSE(s.HasChanged);  // saved at once
  // The old single job's settings are kept in job0.
  EXPECT_EQ(s.Opt("SuchPfad").Text(), "/alt");
  EXPECT_TRUE(s.Opt("OptMove").Checked());
  ASSERT_EQ(s.DirExcludeList.Count(), 1);
  EXPECT_EQ(s.DirExcludeList.Items[0].text, "/tmp");
  // "common" is not read: the forced defaults take its place.
  EXPECT_TRUE(s.Opt("SaveKonfig").Checked());
  EXPECT_EQ(s.Opt("xInfo1").Text(), "");
  IniFile ini = Ini();
  EXPECT_FALSE(ini.SectionExists("karveno"));
  EXPECT_FALSE(ini.SectionExists("DirExcludeList"));
  EXPECT_EQ(ini.ReadString("job0", "SuchPfad_Text", ""), "/alt");
  EXPECT_EQ(ini.ReadString("DirExcludeList0", "0/tmp", ""), "1");
  EXPECT_EQ(ini.ReadString("JobList", "0Neu 2026.12.14-10:00:00:000", ""), "1");
  EXPECT_EQ(ini.ReadString("common", "SaveKonfig_Checked", ""), "True");
}

TEST_F(JobFile, LostJobListKeepsTheJobSection) {
  Write("[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/bleibt\r\n\r\n");
  JobSession s;
  Open(s);
  ASSERT_EQ(s.JobList.Count(), 1);
  EXPECT_EQ(s.Opt("SuchPfad").Text(), "/bleibt");
  EXPECT_EQ(Ini().ReadString("job0", "SuchPfad_Text", ""), "/bleibt");
}

TEST_F(JobFile, PureGarbageLoads) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  Write(bytes);
  JobSession s;
  Open(s);
  EXPECT_EQ(s.JobList.Count(), 1);
}

TEST_F(JobFile, PasswordThatCannotBeProtectedFailsTheSave) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  const std::string before = Read();
  SetPasswordKeyFileForTesting(file + "/kein-ordner/password.key");
  s.Opt("JAQP").SetText("Pw-123");
  s.HasChanged = true;
  std::string reported;
  s.OnSaveFailed = [&](const Status& st) { reported = st.text; };
  EXPECT_FALSE(SaveForm(s, "test"));
  EXPECT_TRUE(s.HasChanged);
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(reported.find("Pw-123"), std::string::npos);
}

TEST_F(JobFile, MissingFileGetsItsFirstJob) {
  JobSession s;
  Open(s);
  EXPECT_EQ(s.JobList.Count(), 1);
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(Ini().ReadString("job0", "FormVersion", ""), "0");
}

TEST_F(JobFile, SectionOrderAfterASaveFromJobN) {
  Write("[Fremd]\r\nx=1\r\n\r\n[common]\r\nFormVersion=0\r\n\r\n[JobList]\r\n0A=1\r\n1B=1\r\n2C=1\r\n\r\n"
        "[job2]\r\nFormVersion=0\r\n\r\n[sqlStatement2]\r\nCount=1\r\nItem0=[..]select 1\r\n\r\n"
        "[DirExcludeList2]\r\n0/x=2\r\n\r\n[job0]\r\nFormVersion=0\r\n\r\n[job1]\r\nFormVersion=0\r\n\r\n"
        "[Anhang]\r\ny=2\r\n\r\n");
  JobSession s;
  Open(s, 2);
  EXPECT_EQ(s.SqlStatement.Count(), 1);
  EXPECT_EQ(s.DirExcludeList.State(0), CheckState::Grayed);
  StringList info;
  info.Add("eins");
  info.Add("  zwei");
  info.Add("");
  s.Opt("AuftragInfo").SetLines(info);
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  // Every section stays where the file has it; one the save adds goes at the end.
  std::vector<std::string> expected = {"Fremd", "common", "JobList", "job2",   "sqlStatement2", "DirExcludeList2",
                                       "job0",  "job1",   "Anhang",  "common.AuftragInfo_Lines"};
  EXPECT_EQ(SectionNames(), expected);
  IniFile ini = Ini();
  EXPECT_EQ(ini.ReadString("common.AuftragInfo_Lines", "Count", ""), "3");
  EXPECT_EQ(ini.ReadString("common.AuftragInfo_Lines", "Item0", ""), "eins");
  EXPECT_EQ(ini.ReadString("Fremd", "x", ""), "1");
  const std::string bytes = Read();
  EXPECT_NE(bytes.find("[JobList]\r\n0A=1\r\n"), std::string::npos);
  // An empty description removes its section.
  s.Opt("AuftragInfo").SetLines(StringList());
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  EXPECT_FALSE(Ini().SectionExists("common.AuftragInfo_Lines"));
  JobSession t;
  Open(t, 2);
  EXPECT_TRUE(t.Opt("AuftragInfo").Lines().Empty());
}

TEST_F(JobFile, DescriptionLinesComeBack) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  StringList info;
  info.Add("eins");
  info.Add("zwei");
  info.Add("drei");
  s.Opt("AuftragInfo").SetLines(info);
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  JobSession t;
  Open(t, 1);
  EXPECT_EQ(t.Opt("AuftragInfo").Lines(), info);  // program-wide: the same for every job
}

TEST_F(JobFile, NothingChangedWritesNothing) {
  JobSession s;
  s.SetJobFileName(file);
  s.JobList.Add("A");
  s.JobList.ItemIndex = 0;
  EXPECT_TRUE(SaveForm(s, "test"));
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(s.ProgressCaption(), "Auftragsdatei " + file + " sichern beendet");
  s.RunActive = true;  // a run writes without changes
  EXPECT_TRUE(SaveForm(s, "test"));
  EXPECT_TRUE(FileExists(file));
}

TEST_F(JobFile, PlainPasswordIsReadAndWrittenBackProtected) {
  Write("[JobList]\r\n0A=1\r\n[job0]\r\nsqlPass_Text=Geheim-1\r\n[common]\r\nXAMP_Text=Mail-Pw\r\n");
  JobSession s;
  Open(s);
  EXPECT_EQ(s.Opt("sqlPass").Text(), "Geheim-1");
  EXPECT_EQ(s.Opt("XAMP").Text(), "Mail-Pw");
  s.HasChanged = true;
  std::string trace;
  SetTraceSink([&](const std::string& line) { trace += line + "\n"; });
  Debug1 = true;
  Status st = SaveForm(s, "test");
  Debug1 = false;
  SetTraceSink(nullptr);
  ASSERT_TRUE(st) << st.text;
  EXPECT_EQ(trace.find("Geheim-1"), std::string::npos);
  const std::string bytes = Read();
  EXPECT_EQ(bytes.find("Geheim-1"), std::string::npos);
  EXPECT_EQ(bytes.find("Mail-Pw"), std::string::npos);
  IniFile ini = Ini();
  EXPECT_TRUE(IsProtectedPassword(ini.ReadString("job0", "sqlPass_Text", "")));
  EXPECT_TRUE(IsProtectedPassword(ini.ReadString("common", "XAMP_Text", "")));
  EXPECT_EQ(ini.ReadString("job0", "htmlPass_Text", "x"), "");  // empty stays empty
  JobSession t;
  Open(t);
  EXPECT_EQ(t.Opt("sqlPass").Text(), "Geheim-1");
  EXPECT_EQ(t.Opt("XAMP").Text(), "Mail-Pw");
}

TEST_F(JobFile, ProtectedPasswordOfAnotherKeyLeavesTheFieldAndNoTrace) {
  std::string sealed;
  ASSERT_TRUE(ProtectPassword("Fremd-Pw", sealed));
  SetPasswordKeyFileForTesting(dir + "/other.key");
  Write("[JobList]\r\n0A=1\r\n[job0]\r\nsqlPass_Text=" + sealed + "\r\n");
  std::string trace;
  SetTraceSink([&](const std::string& line) { trace += line + "\n"; });
  Debug1 = true;
  JobSession s;
  Open(s);
  Debug1 = false;
  SetTraceSink(nullptr);
  EXPECT_EQ(s.Opt("sqlPass").Text(), "");
  EXPECT_NE(trace.find("sqlPass"), std::string::npos);
  EXPECT_EQ(trace.find(sealed), std::string::npos);
}

// A protected password that this user's key cannot open (a job file from another user
// or a lost key file) must not be wiped by the save that every start makes.
TEST_F(JobFile, UnreadableProtectedPasswordSurvivesASave) {
  std::string sealed;
  ASSERT_TRUE(ProtectPassword("Fremd-Pw", sealed));
  SetPasswordKeyFileForTesting(dir + "/other.key");
  Write("[JobList]\r\n0A=1\r\n1B=1\r\n[job0]\r\nsqlPass_Text=" + sealed + "\r\n[job1]\r\nFormVersion=0\r\n"
        "[common]\r\nXAQP_Text=" + sealed + "\r\n");
  struct Case {
    const char* what;
    const char* newText;  // nullptr: the field is left alone
    bool keepsSealed;
  };
  for (const Case& c : {Case{"untouched", nullptr, true}, Case{"overwritten", "Neu-Pw", false}}) {
    SCOPED_TRACE(c.what);
    JobSession s;
    Open(s);
    EXPECT_EQ(s.Opt("sqlPass").Text(), "");
    if (c.newText) s.Opt("sqlPass").SetText(c.newText);
    s.HasChanged = true;
    ASSERT_TRUE(SaveForm(s, "test"));
    IniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("common", "XAQP_Text", ""), sealed);
    const std::string stored = ini.ReadString("job0", "sqlPass_Text", "");
    if (c.keepsSealed) {
      EXPECT_EQ(stored, sealed);
    } else {
      std::string plain;
      ASSERT_TRUE(UnprotectPassword(stored, plain));
      EXPECT_EQ(plain, c.newText);
    }
    // Another job without the entry does not inherit the kept value.
    ASSERT_TRUE(LoadJob(s, 1));
    s.HasChanged = true;
    ASSERT_TRUE(SaveForm(s, "test"));
    EXPECT_EQ(Ini().ReadString("job1", "sqlPass_Text", "x"), "");
  }
}

// Secrets in ordinary text fields of an older file (in clear, world-readable): they load
// as they stand; after a save none of them is in the file's bytes, each comes back on
// the next load, and the file is its owner's alone.
TEST_F(JobFile, SecretsInTextFieldsAreSealedAndTheFileIsPrivate) {
  struct Row {
    const char* option;
    const char* section;
    const char* value;
    const char* secret;
    const char* storedStart;  // what of the stored form stays readable
  };
  const Row rows[] = {
      {"OptHTMLproxy", "job0", "proxy.firma.de:3128(max:Proxy-Pw1)", "Proxy-Pw1", "proxy.firma.de:3128(KVPW1:"},
      {"htmlUrl", "job0", "https://anna:Url-Pw2@example.org/daten.csv", "Url-Pw2", "KVPW1:"},
      {"APAV", "job0", "Q: //server/freigabe Map-Pw3 /user:anna", "Map-Pw3", "KVPW1:"},
      {"XPRV", "common", "http://kurt:Prog-Pw4@example.org/liste.txt", "Prog-Pw4", "KVPW1:"},
      {"XPAN", "common", "-o ftp://ftp:Param-Pw5@ftp.example.org/ablage", "Param-Pw5", "KVPW1:"},
  };
  std::string job = "[JobList]\r\n0A=1\r\n[job0]\r\nAPRV_Text=xMap\r\n";
  std::string common = "[common]\r\n";
  for (const Row& r : rows) (std::string(r.section) == "job0" ? job : common) += std::string(r.option) + "_Text=" + r.value + "\r\n";
  Write(job + "SuchPfad_Text=https://example.org/ohne-anmeldung\r\n" + common);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  JobSession s;
  Open(s);
  for (const Row& r : rows) EXPECT_EQ(s.Opt(r.option).Text(), r.value) << r.option << ": the clear form of older files";
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  const std::string bytes = Read();
  IniFile ini = Ini();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.option);
    EXPECT_EQ(bytes.find(r.secret), std::string::npos) << bytes;
    EXPECT_EQ(ini.ReadString(r.section, std::string(r.option) + "_Text", "").rfind(r.storedStart, 0), 0u);
  }
  EXPECT_EQ(ini.ReadString("job0", "SuchPfad_Text", ""), "https://example.org/ohne-anmeldung") << "no secret, no seal";
  EXPECT_EQ(ini.ReadString("job0", "APRV_Text", ""), "xMap");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 07777);
  JobSession t;
  Open(t);
  for (const Row& r : rows) EXPECT_EQ(t.Opt(r.option).Text(), r.value) << r.option;
}

// Sealed with another user's key: the field loads without the secret (the proxy keeps
// its host and port) and a save writes the stored form back, so nothing is lost.
TEST_F(JobFile, UnreadableSealedTextSecretsSurviveASave) {
  std::string login, url;
  ASSERT_TRUE(ProtectPassword("max:Proxy-Pw1", login));
  ASSERT_TRUE(ProtectPassword("https://anna:Url-Pw2@example.org/", url));
  SetPasswordKeyFileForTesting(dir + "/other.key");
  const std::string proxy = "proxy.firma.de:3128(" + login + ")";
  Write("[JobList]\r\n0A=1\r\n[job0]\r\nOptHTMLproxy_Text=" + proxy + "\r\nhtmlUrl_Text=" + url + "\r\n");
  JobSession s;
  Open(s);
  EXPECT_EQ(s.Opt("OptHTMLproxy").Text(), "proxy.firma.de:3128");
  EXPECT_EQ(s.Opt("htmlUrl").Text(), "");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  EXPECT_EQ(Ini().ReadString("job0", "OptHTMLproxy_Text", ""), proxy);
  EXPECT_EQ(Ini().ReadString("job0", "htmlUrl_Text", ""), url);
  // A new value entered by the user replaces the kept one.
  s.Opt("OptHTMLproxy").SetText("neu.firma.de:8080");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  EXPECT_EQ(Ini().ReadString("job0", "OptHTMLproxy_Text", ""), "neu.firma.de:8080");
}

// A job file that is new, a backup copy and a mail-settings file: no group or other bits.
TEST_F(JobFile, NewJobFilesAreTheOwnersAlone) {
  JobSession s;
  s.SetJobFileName(dir + "/neu.kvc");
  s.ProgramPath = dir + "/karveno";
  s.FirstTime = false;
  ASSERT_TRUE(RestoreForm(s).ok());
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/neu.kvc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 07777);
  ASSERT_TRUE(SaveMailSettings(s.Model(), dir + "/post.KVCM"));
  ASSERT_EQ(::stat((dir + "/post.KVCM").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 07777);
}

TEST_F(JobFile, BadInputLoadsAndUnknownSectionsSurvive) {
  std::string garbage = "[Fremd]\r\nunknown=1\r\n\r\n[JobList]\r\n0A=1\r\n\r\n[job0]\r\nFormVersion=0\r\n"
                        "BisDatum_Date=kein Datum\r\nVonZeit_Time=0,5\r\nJobWochentag_EditValue=abc\r\n"
                        "OptWindows_ItemIndex=17\r\nOptAQR_State=cbsMaybe\r\nUnbekannt_Text=x\r\n"
                        "SuchPfad_Text=\"  /mit Blanks  \"\r\n\r\n";
  for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  Write(garbage);
  JobSession s;
  Open(s);
  EXPECT_EQ(s.Opt("BisDatum").Date(), 37621.0);  // unreadable: left as the clear left it
  EXPECT_DOUBLE_EQ(s.Opt("VonZeit").Time(), 0.5);  // the locale's decimal comma is read too
  EXPECT_FALSE(s.Opt("JobWochentag").HasEditValue());
  EXPECT_EQ(s.Opt("OptWindows").ItemIndex(), 0);
  EXPECT_EQ(s.Opt("OptAQR").State(), CheckState::Grayed);
  EXPECT_EQ(s.Opt("SuchPfad").Text(), "  /mit Blanks  ");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  EXPECT_EQ(Ini().ReadString("Fremd", "unknown", ""), "1");
  EXPECT_EQ(SectionNames().front(), "Fremd");
  // Blanks at the ends survive a save and a load inside quotes.
  EXPECT_EQ(Ini().ReadString("job0", "SuchPfad_Text", ""), "\"  /mit Blanks  \"");
  JobSession t;
  Open(t);
  EXPECT_EQ(t.Opt("SuchPfad").Text(), "  /mit Blanks  ");
}

TEST_F(JobFile, NegativeFormVersionSkipsTheSection) {
  Write("[JobList]\r\n0A=1\r\n[job0]\r\nFormVersion=-1\r\nSuchPfad_Text=/nicht\r\n");
  JobSession s;
  Open(s);
  EXPECT_EQ(s.Opt("SuchPfad").Text(), "");
  EXPECT_EQ(s.JobList.Count(), 0);  // the handler did not run either
}

TEST_F(JobFile, FailedSaveKeepsFileAndChangeMark) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  std::string reported;
  s.OnSaveFailed = [&](const Status& st) { reported = st.text; };
  // A folder where the file should be: it cannot be read, so it is not written either.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  s.Opt("SuchPfad").SetText("/neu");
  EXPECT_TRUE(s.HasChanged || (s.HasChanged = true));
  EXPECT_FALSE(SaveForm(s, "test"));
  EXPECT_TRUE(s.HasChanged);
  EXPECT_FALSE(reported.empty());
  EXPECT_EQ(s.ProgressCaption(), "Auftragsdatei " + file + " nicht gesichert");
  // A vanished folder.
  std::filesystem::remove(file);
  JobSession t;
  t.SetJobFileName(dir + "/weg/jobs.kvc");
  t.JobList.Add("A");
  t.JobList.ItemIndex = 0;
  t.HasChanged = true;
  EXPECT_FALSE(SaveForm(t, "test"));
  EXPECT_TRUE(t.HasChanged);
  EXPECT_FALSE(SaveJob(t));
}

TEST_F(JobFile, ReadOnlyJobFileIsNotReplaced) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  s.Opt("SuchPfad").SetText("/neu");
  s.HasChanged = true;
  EXPECT_FALSE(SaveForm(s, "test"));
  EXPECT_TRUE(s.HasChanged);
  EXPECT_FALSE(SaveJob(s));
  EXPECT_EQ(Read(), kTwoJobs);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_TRUE(SaveForm(s, "test"));
  EXPECT_FALSE(s.HasChanged);
}

TEST_F(JobFile, FailedWriteLeavesTheOldBytes) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  const std::string before = Read();
  // The file is there but its folder refuses new files (a read-only medium for root too:
  // a file in place of the temporary name cannot be made when the folder is a file).
  s.SetJobFileName(file + "/x.kvc");
  s.HasChanged = true;
  EXPECT_FALSE(SaveForm(s, "test"));
  EXPECT_EQ(Read(), before);
  EXPECT_TRUE(s.HasChanged);
}

TEST_F(JobFile, FullDiskKeepsTheOldFileAndTheChangeMark) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  std::string reported;
  s.OnSaveFailed = [&](const Status& st) { reported = st.text; };
  s.Opt("SuchPfad").SetText("/neu");
  s.HasChanged = true;
  bool saved = true;
  {
    test::FileSizeLimit full(256);
    saved = SaveForm(s, "test").ok();
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(s.HasChanged);
  EXPECT_FALSE(reported.empty());
  EXPECT_EQ(Read(), kTwoJobs);
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>({"jobs.kvc"}));
  // With room again the same save goes through.
  EXPECT_TRUE(SaveForm(s, "test"));
  EXPECT_FALSE(s.HasChanged);
  EXPECT_EQ(Ini().ReadString("job0", "SuchPfad_Text", ""), "/neu");
}

TEST_F(JobFile, WritesWindows1252WithCrLfAndUtf8OnlyWhenNeeded) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  s.Opt("SuchPfad").SetText("/Bücher");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  std::string bytes = Read();
  EXPECT_NE(bytes.find("SuchPfad_Text=/B\xFC" "cher\r\n"), std::string::npos);
  EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
  s.Opt("SuchPfad").SetText("/\xCE\xA9mega");  // Ω does not fit Windows-1252
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  bytes = Read();
  EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
  JobSession t;
  Open(t);
  EXPECT_EQ(t.Opt("SuchPfad").Text(), "/\xCE\xA9mega");
}

TEST_F(JobFile, LineBreakInATextCannotOpenASection) {
  Write(kTwoJobs);
  JobSession s;
  Open(s);
  s.Opt("APRV").SetText("a\r\n[common]\r\nSaveKonfig_Checked=False");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  IniFile ini = Ini();
  EXPECT_EQ(ini.ReadString("job0", "APRV_Text", ""), "a\xC2\xB6[common]\xC2\xB6SaveKonfig_Checked=False");
}

TEST_F(JobFile, ChangeTrackingDuringLoadAndAfter) {
  Write(kTwoJobs);
  JobSession s;
  s.AttachChangeTracking();
  Open(s);
  EXPECT_FALSE(s.HasChanged);  // the load's own changes do not count
  EXPECT_FALSE(s.SaveActionEnabled);
  s.Opt("SuchPfad").SetText("/anders");
  EXPECT_TRUE(s.HasChanged);
  ASSERT_TRUE(A_SichernExecute(s));
  EXPECT_FALSE(s.HasChanged);
  EXPECT_FALSE(s.SaveActionEnabled);
  s.Opt("SuchPfad").SetText("/wieder");
  EXPECT_TRUE(s.HasChanged);
}

TEST_F(JobFile, SaveJobWritesOnlyTheJob) {
  Write(kTwoJobs);
  JobSession s;
  Open(s, 1);
  s.Opt("JobCounter").SetValue(42);
  ASSERT_TRUE(SaveJob(s));
  // An empty folder list and no SQL text leave no sections of their own.
  const std::vector<std::string> names = {"JobList", "job0", "job1", "common"};
  EXPECT_EQ(SectionNames(), names);
  EXPECT_EQ(Ini().ReadString("job1", "JobCounter_Value", ""), "42");
}

// The saves of a start without a window wait in the session and go to disk once: the
// loads between them read what was saved, and the one write leaves the bytes that the
// saves one by one would have left.
TEST_F(JobFile, HeldSavesAreWrittenOnceAsTheyWouldHaveBeen) {
  const std::string held = dir + "/gehalten.kvc";
  ASSERT_TRUE(WriteFileAtomic(held, kTwoJobs));
  Write(kTwoJobs);
  auto saves = [](JobSession& s) {
    s.Opt("SuchPfad").SetText("/neu");
    s.HasChanged = true;
    ASSERT_TRUE(SaveForm(s, "test"));
    ASSERT_TRUE(LoadJob(s, 0));
    s.Opt("JobCounter").SetValue(7);
    ASSERT_TRUE(SaveJob(s));
    ASSERT_TRUE(LoadJob(s, 1));
    EXPECT_EQ(s.Opt("SuchPfad").Text(), "/neu");
    s.HasChanged = true;
    ASSERT_TRUE(SaveForm(s, "test"));
  };
  JobSession one;
  Open(one, 1);
  saves(one);

  JobSession s;
  Open(s, 1);
  s.SetJobFileName(held);
  HoldJobFileSaves(s);
  saves(s);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(held, bytes));
  EXPECT_EQ(bytes, kTwoJobs);
  ASSERT_TRUE(WriteHeldJobFile(s));
  ASSERT_TRUE(ReadFileBytes(held, bytes));
  EXPECT_EQ(bytes, Read());
  EXPECT_FALSE(s.HasChanged);
  // The hold is over: the next save writes at once.
  s.Opt("SuchPfad").SetText("/danach");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  EXPECT_EQ(IniFile(held).ReadString("job1", "SuchPfad_Text", ""), "/danach");
}

// A held save that cannot be written in the end is the failed save it is: reported, and
// the job stays marked as changed.
TEST_F(JobFile, AHeldSaveThatCannotBeWrittenIsReported) {
  const std::string gone = dir + "/weg";
  std::filesystem::create_directories(gone);
  ASSERT_TRUE(WriteFileAtomic(gone + "/jobs.kvc", kTwoJobs));
  JobSession s;
  Write(kTwoJobs);
  Open(s);
  s.SetJobFileName(gone + "/jobs.kvc");
  std::string reported;
  s.OnSaveFailed = [&](const Status& st) { reported = st.text; };
  HoldJobFileSaves(s);
  s.Opt("SuchPfad").SetText("/neu");
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  std::filesystem::remove_all(gone);
  EXPECT_FALSE(WriteHeldJobFile(s));
  EXPECT_TRUE(s.HasChanged);
  EXPECT_FALSE(reported.empty());
  EXPECT_FALSE(PathExists(gone));
}

// The session keeps the job file it read or wrote; another program's change of the file
// is seen by the next load and kept by the next save, in whatever way it was written,
// also while a save of the session waits (held) to be written.
TEST_F(JobFile, AnotherProgramsChangeIsSeenAndKept) {
  enum class Way { Replaced, WrittenInPlace, Removed };
  const struct {
    const char* name;
    Way way;
    bool held;
  } cases[] = {
      {"replaced", Way::Replaced, false},
      {"written in place", Way::WrittenInPlace, false},
      {"removed", Way::Removed, false},
      {"replaced while a save waits", Way::Replaced, true},
      {"written in place while a save waits", Way::WrittenInPlace, true},
  };
  const std::string theirs =
      "[JobList]\r\n0Erster=1\r\n1Zweiter=0\r\n\r\n"
      "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/quelle\r\n\r\n"
      "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/fremd\r\n\r\n"
      "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kTwoJobs);
    JobSession s;
    Open(s, 0);
    if (c.held) HoldJobFileSaves(s);
    s.Opt("JobCounter").SetValue(5);
    ASSERT_TRUE(SaveJob(s));
    switch (c.way) {
      case Way::Replaced:
        ASSERT_TRUE(WriteFileAtomic(file, theirs));
        break;
      case Way::WrittenInPlace: {
        // Same file, other bytes: another editor that writes over the file itself.
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(theirs.data(), 1, theirs.size(), f);
        std::fclose(f);
        break;
      }
      case Way::Removed:
        std::filesystem::remove(file);
        break;
    }
    ASSERT_TRUE(LoadJob(s, 1));
    EXPECT_EQ(s.Opt("SuchPfad").Text(), c.way == Way::Removed ? "" : "/fremd");
    s.Opt("JobCounter").SetValue(9);
    ASSERT_TRUE(SaveJob(s));
    if (c.held) {
      ASSERT_TRUE(WriteHeldJobFile(s));
    }
    const IniFile ini = Ini();
    // The session's save after the change, the one that waited for it, and what the
    // other program left of the rest (nothing, when it removed the file): a save written
    // before the change is the other program's to keep or drop. A file removed lists no
    // job any more: it is not made again for the counters of jobs that are gone.
    const bool gone = c.way == Way::Removed;
    EXPECT_EQ(ini.ReadString("job0", "JobCounter_Value", ""), c.held && !gone ? "5" : "");
    EXPECT_EQ(ini.ReadString("job1", "JobCounter_Value", ""), gone ? "" : "9");
    EXPECT_EQ(FileExists(file), !gone);
    EXPECT_EQ(ini.ReadString("job1", "SuchPfad_Text", ""), c.way == Way::Removed ? "" : "/fremd");
    EXPECT_EQ(ini.SectionExists("JobList"), c.way != Way::Removed);
  }
}

// A run of many jobs paces its saves; whatever waited is on disk when the pacing ends,
// and the file then holds what the saves one by one would have left.
TEST_F(JobFile, PacedSavesLeaveTheFileAsSavesOneByOne) {
  const std::string paced = dir + "/gezaehlt.kvc";
  ASSERT_TRUE(WriteFileAtomic(paced, kTwoJobs));
  Write(kTwoJobs);
  auto saves = [](JobSession& s) {
    for (int round = 0; round < 3; ++round) {
      for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(LoadJob(s, n));
        s.Opt("JobCounter").SetValue(s.Opt("JobCounter").Value() + 1);
        s.HasChanged = true;
        ASSERT_TRUE(SaveForm(s, "test"));
        ASSERT_TRUE(SaveJob(s));
      }
    }
  };
  JobSession one;
  Open(one);
  one.RunActive = true;
  saves(one);

  JobSession s;
  Open(s);
  s.SetJobFileName(paced);
  s.RunActive = true;
  {
    const PacedJobFileSaves pacing(s);
    saves(s);
  }
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(paced, bytes));
  EXPECT_EQ(bytes, Read());
  EXPECT_EQ(IniFile(paced).ReadString("job1", "JobCounter_Value", ""), "3");
}

TEST_F(JobFile, MailSettingsFile) {
  JobSession s;
  s.Opt("XMSI").SetText("smtp.example");
  s.Opt("XAMP").SetText("pw");
  s.Opt("XME3").SetChecked(true);
  const std::string mail = dir + "/m.KVCM";
  ASSERT_TRUE(SaveMailSettings(s.Model(), mail));
  IniFile ini(mail);
  ASSERT_EQ(ini.Sections().size(), 1u);
  EXPECT_EQ(ini.Sections()[0].entries.size(), 22u);
  EXPECT_TRUE(IsProtectedPassword(ini.ReadString("mail", "XAMP_Text", "")));
  JobSession t;
  ASSERT_TRUE(LoadMailSettings(t.Model(), mail));
  EXPECT_EQ(t.Opt("XMSI").Text(), "smtp.example");
  EXPECT_EQ(t.Opt("XAMP").Text(), "pw");
  EXPECT_TRUE(t.Opt("XME3").Checked());
  EXPECT_FALSE(LoadMailSettings(t.Model(), dir + "/fehlt.KVCM"));
}

TEST(StoredFloat, Forms) {
  EXPECT_EQ(FormatStoredFloat(0.5), "0.5");
  EXPECT_EQ(FormatStoredFloat(37621.0), "37621");
  EXPECT_EQ(FormatStoredFloat(-700000.0), "-700000");
  EXPECT_EQ(FormatStoredFloat(86399.0 / 86400.0), "0.999988425925926");
  EXPECT_EQ(FormatStoredFloat(1.0 / 86400.0), "0.0000115740740740741");
  EXPECT_EQ(FormatStoredFloat(1e-7), "1E-7");
  double v = 0;
  EXPECT_TRUE(ParseStoredFloat("0.5", v));
  EXPECT_EQ(v, 0.5);
  EXPECT_TRUE(ParseStoredFloat("0,25", v));
  EXPECT_EQ(v, 0.25);
  EXPECT_TRUE(ParseStoredFloat("1.5E-6", v));
  EXPECT_FALSE(ParseStoredFloat("", v));
  EXPECT_FALSE(ParseStoredFloat("12abc", v));
  EXPECT_FALSE(ParseStoredFloat("nan", v));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A program line's parameter text keeps quotes of its own around the whole text, which
// split it into words as a shell does; every other text loses a pair of quotes as the
// reader always did, and the writer's own guard is dropped from both.
struct QuotedText {
  const char* name;
  const char* section;
  const char* option;
  const char* stored;
  const char* loaded;
};

class QuotedTexts : public test::JobFileDir, public ::testing::WithParamInterface<QuotedText> {};

TEST_P(QuotedTexts, LoadAndSurviveASave) {
  const QuotedText& c = GetParam();
  const std::string entry = std::string(c.option) + "_Text=" + c.stored + "\r\n";
  const bool job = std::string(c.section) == "job0";
  Write("[JobList]\r\n0A=1\r\n\r\n[job0]\r\nFormVersion=0\r\n" + (job ? entry : "") +
        "\r\n[common]\r\nFormVersion=0\r\n" + (job ? "" : entry) + "\r\n");
  JobSession s;
  Open(s);
  EXPECT_EQ(s.Opt(c.option).Text(), c.loaded);
  s.HasChanged = true;
  ASSERT_TRUE(SaveForm(s, "test"));
  JobSession t;
  Open(t);
  EXPECT_EQ(t.Opt(c.option).Text(), c.loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedTexts,
    ::testing::Values(QuotedText{"ParametersQuotedWhole", "job0", "APNDPP", "\"Kopie von %qdateiname%\"",
                                 "\"Kopie von %qdateiname%\""},
                      QuotedText{"ParametersSingleQuoted", "job0", "APVDPP", "'a b'", "'a b'"},
                      QuotedText{"ParametersOfTheLineBeforeAllJobs", "common", "XPAV", "\"x y\"", "\"x y\""},
                      QuotedText{"ParametersGuardedBlanks", "job0", "APAN", "\" -v \"", " -v "},
                      QuotedText{"ParametersGuardedQuotes", "common", "XPAN", "\"\"a b\"\"", "\"a b\""},
                      QuotedText{"ParametersQuotedInside", "job0", "APAV", "-- \"a b\" c", "-- \"a b\" c"},
                      QuotedText{"PathLosesItsQuotes", "job0", "SuchPfad", "\"/srv/Eigene Dateien\"", "/srv/Eigene Dateien"},
                      QuotedText{"ProgramLosesItsQuotes", "job0", "APNDPR", "\"/opt/mein prog\"", "/opt/mein prog"}),
    [](const ::testing::TestParamInfo<QuotedText>& i) { return i.param.name; });

}  // namespace
}  // namespace kv
