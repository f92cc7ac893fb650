/*
 * Runs the job file commands for saving, saving under another name, starting a new file, making a
 * backup copy and opening, with dialogs and questions answered from lists. A test queues those
 * answers, calls the command, then checks its result against the session, the questions shown, the
 * error log and the disk. The fixture has to write the job file before the app opens it. Several
 * tests run commands in turn, so later checks build on the state left by earlier ones.
 */
#include "jobs/jobfile/JobFileCommands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "JobCommandsTestUtil.h"
#include "jobs/jobfile/JobFile.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

using test::kThreeJobs;

class JobFileCommands : public test::JobCommandsTest {
 protected:
  // ErrorLog is ticked last, on the session that has been opened; without it the checks on
  // Errors() would find no lines.
  void SetUp() override {
    JobCommandsTest::SetUp();
    Write(kThreeJobs);
    OpenApp(0);
    app.Session.Opt("ErrorLog").SetChecked(true);  // FehlerOK writes its lines
  }
  std::string Other(const std::string& name) const { return dir + "/" + name; }
};

TEST(JobFileNames, BackupAndNewNamesCarryTheFileStamp) {
  const TDateTime t = EncodeDateTime(2026, 12, 14, 14, 5, 9, 250);
  // Folder and extension are dropped and the stamp is added down to the millisecond, so
  // 14:05:09.250 ends as 14-05-09-250. The result ends in .KVC whether the source had .kvc, .ini
  // or no extension.
  EXPECT_EQ(BackupCopyName("/daten/jobs.kvc", t), "jobs_2026-12-14_14-05-09-250.KVC");
  EXPECT_EQ(BackupCopyName("/daten/alt.ini", t), "alt_2026-12-14_14-05-09-250.KVC");
  EXPECT_EQ(BackupCopyName("/daten/ohne", t), "ohne_2026-12-14_14-05-09-250.KVC");
  EXPECT_EQ(BackupCopyFolder("/daten/jobs.kvc"), "/daten/kvc.sik");
}

TEST_F(JobFileCommands, SaveWithAnEmptyListAsksFirst) {
  ASSERT_TRUE(A_NeuExecute(app));
  const std::string fresh = app.Session.JobFileName();
  // The new command has already put this file on disk; it is removed so that its absence after the
  // declined question proves that nothing was written.
  std::filesystem::remove(fresh);
  app.Session.Opt("SuchPfad").SetText("/x");

  ui.answers = {false};
  EXPECT_FALSE(A_SichernExecute(app));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0], std::string("Q") + "Die Auftragsliste ist leer!\rSoll ein Standardauftrag angelegt werden?");
  EXPECT_FALSE(FileExists(fresh));  // nothing written

  ui.answers = {true};
  ASSERT_TRUE(A_SichernExecute(app));
  IniFile ini(fresh);
  EXPECT_EQ(ini.ReadSection("JobList").Count(), 1);
  EXPECT_EQ(ini.ReadString("job0", "SuchPfad_Text", ""), "/x");
  EXPECT_FALSE(app.Session.SaveActionEnabled);
  std::filesystem::remove(fresh);
}

TEST_F(JobFileCommands, AFailedSaveIsReportedAndOffersSaveAs) {
  // A read-only file makes the save fail; 13 in the expected log line is EACCES on Linux.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string target = Other("gerettet.kvc");
  dialogs.saveAnswers = {target};
  app.Session.Opt("SuchPfad").SetText("/gerettet");
  // The result is true because the save under the new name, offered after the failure, succeeds.
  ASSERT_TRUE(A_SichernExecute(app));
  EXPECT_NE(Errors().find(".FehlerOK Datei " + file + " konnte nicht gespeichert werden.\r\nSystemfehler:13 "),
            std::string::npos);
  ASSERT_EQ(dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(dialogs.saveRequests[0].fileName, file);
  EXPECT_EQ(dialogs.saveRequests[0].filter, kJobFileFilter);
  EXPECT_EQ(app.Session.JobFileName(), target);
  IniFile saved(target);
  EXPECT_EQ(saved.ReadString("job0", "SuchPfad_Text", ""), "/gerettet");
  EXPECT_TRUE(saved.SectionExists("sqlStatement2"));  // the other jobs came along
  ::chmod(file.c_str(), 0644);
}

TEST_F(JobFileCommands, SaveAsCopiesAddsTheExtensionAndAsksBeforeOverwriting) {
  // A name without an extension gets .KVC, while da.kvc further down is used as typed.
  dialogs.saveAnswers = {Other("kopie")};
  ASSERT_TRUE(A_UnterExecute(app));
  EXPECT_EQ(app.Session.JobFileName(), Other("kopie.KVC"));
  EXPECT_EQ(app.Session.WindowCaption(), "karveno Auftrag = " + Other("kopie.KVC"));
  EXPECT_TRUE(IniFile(Other("kopie.KVC")).SectionExists("DirExcludeList1"));

  // Declining the overwrite question keeps the file; the caption is set anyway.
  ASSERT_TRUE(WriteFileAtomic(Other("da.kvc"), "[x]\r\na=1\r\n"));
  dialogs.saveAnswers = {Other("da.kvc")};
  ui.answers = {false};
  EXPECT_FALSE(A_UnterExecute(app));
  // The literal is split because a hex escape swallows every hex digit that follows: the b after
  // \xBC would otherwise become part of it. The split strings in the open test have the same
  // reason.
  EXPECT_EQ(ui.shown.back(), "QDatei " + Other("da.kvc") + " \xC3\xBC" "berschreiben?");
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(Other("da.kvc"), bytes));
  EXPECT_EQ(bytes, "[x]\r\na=1\r\n");
  EXPECT_EQ(app.Session.JobFileName(), Other("kopie.KVC"));

  // Cancelled: nothing changes.
  EXPECT_FALSE(A_UnterExecute(app));
  EXPECT_EQ(app.Session.JobFileName(), Other("kopie.KVC"));
}

TEST_F(JobFileCommands, SaveAsOntoItsOwnNameReportsTheFailedCopy) {
  // Source and target are the same file, so the copy fails, and the job file stays the current
  // one.
  dialogs.saveAnswers = {file};
  EXPECT_FALSE(A_UnterExecute(app));
  EXPECT_NE(Errors().find(".FehlerOK Datei " + file + " konnte nicht gesichert werden ("), std::string::npos);
  EXPECT_EQ(app.Session.JobFileName(), file);
}

TEST_F(JobFileCommands, NewMakesATimeStampedFileWithCommonAndNoJob) {
  ASSERT_TRUE(A_NeuExecute(app));
  const std::string fresh = app.Session.JobFileName();
  EXPECT_EQ(ExtractFileName(fresh).substr(0, 20), "2026-12-14_10-00-00-");
  EXPECT_EQ(ExtractFileExt(fresh), ".kvc");
  IniFile ini(fresh);
  EXPECT_TRUE(ini.SectionExists("common"));
  EXPECT_FALSE(ini.SectionExists("job0"));
  EXPECT_EQ(ini.ReadSection("JobList").Count(), 0);
  EXPECT_EQ(app.Session.JobList.Count(), 0);
  // The folder-update preset.
  EXPECT_TRUE(app.Session.Opt("OptSubPfad").Checked());
  EXPECT_TRUE(app.Session.Opt("OptEmptyFolderCopy").Checked());
  EXPECT_EQ(app.Session.WindowCaption(), "karveno Auftrag = " + fresh);
  EXPECT_EQ(Read().find("Alpha") != std::string::npos, true);  // the old file is untouched
  std::filesystem::remove(fresh);
}

TEST_F(JobFileCommands, BackupCopyInteractiveAndIntoTheJobFolderWhenKvcSikIsAFile) {
  const std::string expected = dir + "/kvc.sik/jobs_2026-12-14_10-00-00-000.KVC";
  EXPECT_EQ(Unter2Click(app), expected);
  EXPECT_EQ(ui.shown.back(), "IDie Konfiguration wurde in die Datei\r\n" + expected + "\r\ngesichert");
  std::string copy;
  ASSERT_TRUE(ReadFileBytes(expected, copy));
  EXPECT_EQ(copy, Read());

  std::filesystem::remove_all(dir + "/kvc.sik");
  // A plain file of that name keeps the folder from being created. The command logs this and falls
  // back to the folder of the job file.
  ASSERT_TRUE(WriteFileAtomic(dir + "/kvc.sik", "kein Ordner"));
  const std::string beside = dir + "/jobs_2026-12-14_10-00-00-000.KVC";
  EXPECT_EQ(Unter2Click(app), beside);
  EXPECT_NE(Errors().find("Der Ordner \r\n" + dir + "/kvc.sik\r\nkonte nicht angelegt werden"), std::string::npos);
  EXPECT_TRUE(FileExists(beside));

  // Silent: no message at all.
  std::filesystem::remove(beside);
  const std::size_t shown = ui.shown.size();
  const int errors = app.Log.dxMemoErr.Count();
  // With the tag at 1 the same fallback runs, yet neither the list of shown texts nor the error
  // memo may grow.
  app.Unter2Tag = 1;
  EXPECT_EQ(Unter2Click(app), beside);
  EXPECT_EQ(ui.shown.size(), shown);
  EXPECT_EQ(app.Log.dxMemoErr.Count(), errors);
}

TEST_F(JobFileCommands, OpenRefusesMissingOversizedAndForeignFiles) {
  EXPECT_FALSE(OpenJobFile(app, Other("fehlt.kvc")));
  EXPECT_NE(Errors().find("#001 Datei " + Other("fehlt.kvc") + " wurde nicht gefunden"), std::string::npos);

  const std::string big = Other("gross.kvc");
  ASSERT_TRUE(WriteFileAtomic(big, ""));
  // truncate grows the empty file to one byte above the limit without writing its contents, so the
  // size check is tested at its edge at little cost.
  ASSERT_EQ(::truncate(big.c_str(), kJobFileSizeLimit + 1), 0);
  app.JobFileSizeCheck = true;
  EXPECT_FALSE(OpenJobFile(app, big));
  EXPECT_NE(Errors().find("#003 Datei " + big + " ist \xC3\xBC" "ber 100MB gro\xC3\x9F oder keine g\xC3\xBCltige KARVENO Datei"),
            std::string::npos);
  EXPECT_NE(Errors().find("#003 Datei " + big + " benutzen Sie /NoCheck um gr\xC3\xB6\xC3\x9F" "ere KVC zu laden."),
            std::string::npos);
  std::filesystem::remove(big);

  // A file without any job is not opened (the first load would write a job into it).
  const std::string foreign = Other("notiz.txt");
  ASSERT_TRUE(WriteFileAtomic(foreign, "Einkaufsliste\r\nBrot\r\n"));
  EXPECT_FALSE(OpenJobFile(app, foreign));
  EXPECT_NE(Errors().find("#004 Datei " + foreign + " ist keine g\xC3\xBCltige KARVENO Datei"), std::string::npos);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(foreign, bytes));
  EXPECT_EQ(bytes, "Einkaufsliste\r\nBrot\r\n");

  // Each refusal left the previous job file and job in place.
  EXPECT_EQ(app.Session.JobFileName(), file);
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/a");
}

TEST_F(JobFileCommands, OpenStartsInTheFolderOfTheCurrentJobFile) {
  // A cancelled open still returns true, unlike a cancelled save under another name, which returns
  // false.
  ASSERT_TRUE(A_OeffnenExecute(app));  // cancelled
  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  EXPECT_EQ(dialogs.openRequests[0].initialDir, ExtractFileDir(app.Session.JobFileName()));
  EXPECT_EQ(dialogs.openRequests[0].fileName, "*.KVC");
}

TEST_F(JobFileCommands, OpenLoadsTheFirstJobAndConvertsAnOldSingleJobFile) {
  const std::string other = Other("zwei.kvc");
  ASSERT_TRUE(WriteFileAtomic(other,
                              "[JobList]\r\n0Eins=1\r\n1Zwei=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/eins\r\n"
                              "ZielPfad_Text=/ziel\r\n\r\n[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/zwei\r\n\r\n"
                              "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n"));
  // Set to the second job so that JobIndex 0 below proves that opening goes back to the first.
  app.Session.JobList.ItemIndex = 1;
  dialogs.openAnswers = {std::vector<std::string>{other}};
  ASSERT_TRUE(A_OeffnenExecute(app));
  EXPECT_EQ(dialogs.openRequests[0].fileName, "*.KVC");
  EXPECT_EQ(app.Session.JobFileName(), other);
  EXPECT_EQ(app.Session.JobIndex, 0);
  EXPECT_EQ(app.Session.EditJob, "Eins");
  EXPECT_EQ(app.Session.Opt("SuchPfad").Hint(), "/eins");
  EXPECT_EQ(app.Session.Opt("ZielPfad").Hint(), "/ziel");
  EXPECT_EQ(app.Session.WindowCaption(), "karveno Auftrag = " + other);

  // Without the validity mark: "#004", and the load goes on (the reporter says so).
  const std::string old = Other("alt");
  // The old layout has one unnumbered job section and an unnumbered list. The dialog will return
  // the name without .INI, which the open has to add.
  ASSERT_TRUE(WriteFileAtomic(old + ".INI", "[karveno]\r\nFormVersion=0\r\nSuchPfad_Text=/alt\r\n\r\n"
                                            "[DirExcludeList]\r\n0/alt/x=1\r\n\r\n"));
  app.Session.Opt("ErrorLog").SetChecked(true);
  dialogs.openAnswers = {std::vector<std::string>{old}};
  // notiz.txt was refused with the same #004, but here a single job in the old layout is present,
  // so the open succeeds.
  ASSERT_TRUE(A_OeffnenExecute(app));
  EXPECT_NE(Errors().find("#004 Datei " + old + ".INI ist keine g\xC3\xBCltige KARVENO Datei"), std::string::npos);
  EXPECT_EQ(app.Session.JobFileName(), old + ".INI");
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/alt");
  // Read from disk again to show that the conversion was written back: the old sections now have
  // numbered counterparts for job 0.
  IniFile converted(old + ".INI");
  EXPECT_TRUE(converted.SectionExists("job0"));
  EXPECT_TRUE(converted.SectionExists("DirExcludeList0"));
}

}  // namespace
}  // namespace kv
