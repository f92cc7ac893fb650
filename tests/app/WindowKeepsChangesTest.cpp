// What a user changes in the window is kept: an editor of each kind is changed with the
// keyboard or the mouse, the window is closed with "Beenden", and the job file holds the
// value when the window opens again. "Speichern" shows whether there is anything to save.
#include <gtest/gtest.h>

#include <QAction>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"
#include "jobs/options/OptionCatalog.h"

namespace kv {
namespace {

using test::WindowTest;

// One job with "Konfiguration bei Programmende speichern" on.
constexpr const char* kOneJob =
    "[JobList]\r\n0Nachtlauf=1\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/daten\r\nSaveKonfig_Checked=True\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nSaveKonfig_Checked=True\r\n\r\n";

void ShowPageOf(TKARVENOF& w, const std::string& option) {
  const std::string page = OptionCatalog::Instance().Find(option)->page;
  w.ShowPage(page.substr(0, page.find(" / ")));
  WindowTest::Pump();
}

// Selects the whole text of a line or spin editor and types the new one.
void Retype(QWidget* w, const char* text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, QString::fromUtf8(text));
  QTest::keyClick(w, Qt::Key_Tab);
}

struct EditCase {
  const char* name;
  const char* option;
  std::function<void(QWidget*)> act;
  const char* section;
  const char* key;
  const char* stored;
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

const EditCase kCases[] = {
    {"CheckBoxClicked", "OptSubPfad",
     [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }, "job0",
     "OptSubPfad_Checked", "True"},
    {"CheckBoxBySpaceKey", "OptEmptyFolderCopy",
     [](QWidget* w) {
       w->setFocus();
       QTest::keyClick(w, Qt::Key_Space);
     },
     "job0", "OptEmptyFolderCopy_Checked", "True"},
    // Boxes with a negative Tag (no default, no change handler of their own).
    {"ProgramScheduleBoxClicked", "ProgZeitsteuerung",
     [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }, "common",
     "ProgZeitsteuerung_Checked", "True"},
    {"JobScheduleBoxClicked", "JobZeitsteuerung",
     [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }, "job0",
     "JobZeitsteuerung_State", "cbsChecked"},
    {"ReleaseWindowBoxClicked", "OptFreigabe",
     [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }, "job0",
     "OptFreigabe_Checked", "True"},
    {"AttributeFilterBoxClicked", "OptAQA",
     [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }, "job0",
     "OptAQA_State", "cbsChecked"},
    // A box that may be grayed on screen but stores only Checked (the CSV heading line):
    // the first click grays it, the second ticks it.
    {"ImportHeadingBoxTicked", "optSqlImpFirstLineFieldNames",
     [](QWidget* w) {
       for (int i = 0; i < 2; ++i) QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
     },
     "job0", "optSqlImpFirstLineFieldNames_Checked", "True"},
    {"ButtonEditTyped", "ZielPfad", [](QWidget* w) { Retype(w, "/sicherung/nacht"); }, "job0", "ZielPfad_Text",
     "/sicherung/nacht"},
    {"TextEditTyped", "OptTextFindInhalt", [](QWidget* w) { Retype(w, "Rechnung"); }, "job0",
     "OptTextFindInhalt_Text", "Rechnung"},
    {"SpinEditTyped", "MaxErrors", [](QWidget* w) { Retype(w, "25"); }, "job0", "MaxErrors_Value", "25"},
    {"TimeEditStepped", "FreigabeVon",
     [](QWidget* w) {
       w->setFocus();
       QTest::keyClick(w, Qt::Key_Home);
       QTest::keyClick(w, Qt::Key_Up);  // the hours: 00:00 -> 01:00
     },
     "job0", "FreigabeVon_Time", "0.0416666666666667"},
    {"TimeEditTyped", "FreigabeVon",
     [](QWidget* w) {
       w->setFocus();
       QTest::keyClick(w, Qt::Key_Home);
       QTest::keyClicks(w, QStringLiteral("2230"));  // hours, then minutes
       QTest::keyClick(w, Qt::Key_Tab);
     },
     "job0", "FreigabeVon_Time", "0.9375"},
    {"DateEditTyped", "JobStopDatum",
     [](QWidget* w) {
       w->setFocus();
       QTest::keyClick(w, Qt::Key_Home);
       QTest::keyClicks(w, QStringLiteral("15"));  // the day: 31.12.2100 -> 15.12.2100
       QTest::keyClick(w, Qt::Key_Tab);
     },
     "job0", "JobStopDatum_Date", "73399"},
    {"DateEditStepped", "JobStopDatum",
     [](QWidget* w) {
       w->setFocus();
       QTest::keyClick(w, Qt::Key_Home);
       QTest::keyClick(w, Qt::Key_Down);  // the day: 31.12.2100 -> 30.12.2100
     },
     "job0", "JobStopDatum_Date", "73414"},
    {"CheckListItemBySpaceKey", "JobWochentag",
     [](QWidget* w) {
       auto* list = qobject_cast<TkvCheckListBox*>(w);
       list->setFocus();
       list->setCurrentRow(2);
       QTest::keyClick(list, Qt::Key_Space);  // "Mi"
     },
     "job0", "JobWochentag_EditValue", "4"},
    {"RadioGroupClicked", "OptWindows",
     [](QWidget* w) {
       const QList<QRadioButton*> buttons = w->findChildren<QRadioButton*>();
       ASSERT_GT(buttons.size(), 1);
       QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(6, buttons[1]->height() / 2));
     },
     "job0", "OptWindows_ItemIndex", "1"},
    {"MemoTyped", "AuftragInfo",
     [](QWidget* w) {
       w->setFocus();
       QTest::keyClicks(w, QStringLiteral("Spiegel"));
     },
     "common.AuftragInfo_Lines", "Item0", "Spiegel"},
};

// What the option holds, as one text, to compare the shown value before and after.
std::string ValueText(const Option& o) {
  switch (o.Kind()) {
    case OptionKind::CheckBox: return std::to_string(static_cast<int>(o.State()));
    case OptionKind::ButtonEdit:
    case OptionKind::TextEdit: return o.Text();
    case OptionKind::SpinEdit: return std::to_string(o.Value());
    case OptionKind::TimeEdit: return std::to_string(o.Time());
    case OptionKind::DateEdit: return std::to_string(o.Date());
    case OptionKind::CheckList: return std::to_string(o.EditValue());
    case OptionKind::RadioGroup: return std::to_string(o.ItemIndex());
    case OptionKind::Memo: return o.Lines().Text();
    case OptionKind::JobList: break;
  }
  return {};
}

class WindowChanges : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(WriteFileAtomic(file, kOneJob));
    in.args = {file};
  }
};

class WindowKeepsChanges : public WindowChanges, public ::testing::WithParamInterface<EditCase> {};

TEST_P(WindowKeepsChanges, ChangedInTheEditorSavedOnBeendenAndShownAgain) {
  const EditCase& c = GetParam();
  std::string shown;
  {
    AppState app;
    TKARVENOF w(app, in);
    w.resize(1280, 900);
    w.show();
    Pump();
    QAction* save = w.Action("A_Sichern");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled()) << "nothing to save after the start";
    ShowPageOf(w, c.option);
    QWidget* editor = w.Binder().Editor(c.option);
    ASSERT_NE(editor, nullptr);
    c.act(editor);
    Pump();
    EXPECT_TRUE(app.Session.HasChanged);
    EXPECT_TRUE(save->isEnabled()) << "the change shows on \"Speichern\"";
    shown = ValueText(app.Session.Opt(c.option));
    w.Action("A_Beenden")->trigger();
    ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }));
  }
  const IniFile ini(file);
  EXPECT_EQ(ini.ReadString(c.section, c.key, "(missing)"), c.stored);
  ReleaseInstanceLocksForTesting();

  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  EXPECT_FALSE(app.Session.HasChanged);
  EXPECT_EQ(ValueText(app.Session.Opt(c.option)), shown);
  w.close();
}

INSTANTIATE_TEST_SUITE_P(EachKind, WindowKeepsChanges, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

// "Halt" (also the one inside the closing) does not make the window forget the user's
// changes, neither those made before it nor those made after it.
TEST_F(WindowChanges, ChangesAroundAHaltAreSaved) {
  {
    AppState app;
    TKARVENOF w(app, in);
    w.resize(1280, 900);
    w.show();
    Pump();
    ShowPageOf(w, "ZielPfad");
    Retype(w.Binder().Editor("ZielPfad"), "/vorher");
    w.Action("A_Halt")->setEnabled(true);
    w.Action("A_Halt")->trigger();
    Pump();
    Retype(w.Binder().Editor("SuchDatei"), "*.pdf");
    EXPECT_TRUE(w.Action("A_Sichern")->isEnabled());
    w.Action("A_Beenden")->trigger();
    ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }));
  }
  const IniFile ini(file);
  EXPECT_EQ(ini.ReadString("job0", "ZielPfad_Text", ""), "/vorher");
  EXPECT_EQ(ini.ReadString("job0", "SuchDatei_Text", ""), "*.pdf");
}

// A save that fails on "Beenden" (the job file's folder is gone) tells the user instead
// of dropping the changes silently.
TEST_F(WindowChanges, FailedSaveOnBeendenIsReported) {
  {
    AppState app;
    TKARVENOF w(app, in);
    w.show();
    Pump();
    ShowPageOf(w, "ZielPfad");
    Retype(w.Binder().Editor("ZielPfad"), "/ziel");
    Pump();
    std::filesystem::remove_all(root + "/cwd");
    w.Action("A_Beenden")->trigger();
    ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }));
  }
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().substr(0, 1), "E");
  EXPECT_NE(boxes.shown.back().find("konnte nicht gespeichert werden"), std::string::npos) << boxes.shown.back();
}

// "Speichern" saves at once and is greyed until the next change.
TEST_F(WindowChanges, SaveActionSavesAndIsGreyedUntilTheNextChange) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1280, 900);
  w.show();
  Pump();
  ShowPageOf(w, "ZielPfad");
  Retype(w.Binder().Editor("ZielPfad"), "/ziel");
  Pump();
  QAction* save = w.Action("A_Sichern");
  ASSERT_TRUE(save->isEnabled());
  save->trigger();
  Pump();
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(IniFile(file).ReadString("job0", "ZielPfad_Text", ""), "/ziel");
  Retype(w.Binder().Editor("ZielPfad"), "/anders");
  Pump();
  EXPECT_TRUE(save->isEnabled());
  w.close();
}

}  // namespace
}  // namespace kv
