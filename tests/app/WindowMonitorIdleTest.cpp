// A folder monitor switched on that could never start its job says why in the window:
// beside its switch on page "Monitor" while the cause lasts, after the user's save in the
// test memo and the status line, and when the automatic mode plans it, in the plan's row
// and the status line.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTreeWidget>
#include <filesystem>

#include "WindowTestUtil.h"
#include "app/MonitorTestBox.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

class WindowMonitorIdle : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    src = root + "/home/eingang mit Blank";
    std::filesystem::create_directories(src);
    // As a new user leaves it: the monitor switched on, nothing else of the page ticked.
    ASSERT_TRUE(WriteFileAtomic(file, "[JobList]\r\n0Eingang=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src +
                                          "\r\noptFolderMon1_Checked=True\r\n\r\n[common]\r\nFormVersion=0\r\n\r\n"));
    in.args = {file};
  }
  static QString Note(TKARVENOF& w) {
    Pump();
    return w.findChild<QLabel*>(QStringLiteral("optFolderMon1Note"))->text();
  }
  std::string src;
};

TEST_F(WindowMonitorIdle, TheWindowSaysWhyTheMonitorWouldNeverStartItsJob) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Monitor");
  const QString plain = QString::fromUtf8("Auftrag starten bei Änderungen im Quellordner");
  struct Step {
    const char* name;
    const char* tick;   // the box ticked before
    const char* shown;  // what the note adds ("" nothing)
  };
  const Step steps[] = {
      {"NothingTicked", "", " – inaktiv: keine Änderungsart gewählt"},
      {"AChangeKind", "OptFolderMonFileName", " – inaktiv: kein Ereignis-Filter gewählt"},
      {"AndAnEvent", "OptFolderMonDoNew", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (*s.tick) app.Session.Opt(s.tick).SetChecked(true);
    EXPECT_EQ(Note(w), plain + QString::fromUtf8(s.shown));
  }
  // Switched off, it says nothing whatever is ticked.
  app.Session.Opt("OptFolderMonFileName").SetChecked(false);
  app.Session.Opt("optFolderMon1").SetChecked(false);
  EXPECT_EQ(Note(w), plain);

  // The user's save of a job whose monitor cannot watch: the memo and the status line.
  app.Session.Opt("optFolderMon1").SetChecked(true);
  Pump();
  w.Action("A_Sichern")->trigger();
  const QString saved = w.RunSummaryLabel()->text();
  const QString why = QString::fromUtf8("Ordnermonitor inaktiv: keine Änderungsart gewählt");
  EXPECT_TRUE(saved.startsWith(why + QStringLiteral(" (Seite Monitor"))) << saved.toStdString();
  EXPECT_TRUE(saved.endsWith(QString::fromUtf8("Auftrag 1 „Eingang“"))) << saved.toStdString();
  EXPECT_TRUE(w.MonitorTest()->Memo()->toPlainText().contains(why));
  // Mended, the note leaves the status line; the memo keeps its line.
  app.Session.Opt("OptFolderMonFileName").SetChecked(true);
  app.Session.Opt("OptFolderMonDoNew").SetChecked(true);
  EXPECT_EQ(Note(w), plain);
  EXPECT_EQ(w.RunSummaryLabel()->text(), QString());
  EXPECT_TRUE(w.MonitorTest()->Memo()->toPlainText().contains(why));
  app.Session.Opt("OptFolderMonFileName").SetChecked(false);
  app.Session.Opt("OptFolderMonDoNew").SetChecked(false);
  Pump();
  w.Action("A_Sichern")->setEnabled(true);
  w.Action("A_Sichern")->trigger();
  EXPECT_TRUE(w.RunSummaryLabel()->text().startsWith(why)) << w.RunSummaryLabel()->text().toStdString();

  // The automatic mode: the plan's row, the status line and the monitor's own line.
  w.Action("A_TIMER")->trigger();
  QTreeWidget* plan = w.PlanViewWidget();
  ASSERT_TRUE(RunUntil([&] { return plan->topLevelItemCount() > 0; }, 5000));
  EXPECT_TRUE(plan->topLevelItem(0)->text(4).endsWith(QString::fromUtf8(") inaktiv: keine Änderungsart gewählt")))
      << plan->topLevelItem(0)->text(4).toStdString();
  ASSERT_TRUE(RunUntil([&] { return w.RunSummaryLabel()->text().startsWith(QStringLiteral("Automatik: ")); }, 5000));
  EXPECT_TRUE(w.RunSummaryLabel()->text().startsWith(
      QString::fromUtf8("Automatik: Ordnermonitor inaktiv: keine Änderungsart gewählt – Auftrag 1 Eingang (")))
      << w.RunSummaryLabel()->text().toStdString();
  ASSERT_TRUE(RunUntil(
      [&] { return w.MonitorTest()->Memo()->toPlainText().contains(QStringLiteral(" Monitor 0 nicht gestartet: ")); },
      5000));
  w.Action("A_Halt")->setEnabled(true);
  w.Action("A_Halt")->trigger();
  ASSERT_TRUE(RunUntil([&] { return plan->topLevelItemCount() == 0; }, 5000));
  // The mode's note leaves with the mode.
  EXPECT_TRUE(RunUntil([&] { return w.RunSummaryLabel()->text().isEmpty(); }, 5000))
      << w.RunSummaryLabel()->text().toStdString();
  w.close();
}

}  // namespace
}  // namespace kv
