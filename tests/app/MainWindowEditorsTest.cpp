// The option pages with their labelled editors: labels placed, editors and model in
// step both ways, the page rules through the editors, the run lock, the display fields.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <set>

#include "WindowTestUtil.h"
#include "app/forms/PageForm.h"
#include "controls/kvlbledt.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/OptionCatalog.h"
#include "jobs/state/AppState.h"
#include "jobs/state/RunLock.h"
#include "jobs/window/PageRules.h"

namespace kv {
namespace {

using test::WindowTest;

// Shows the page an option sits on, so that its editors are laid out.
void ShowPageOf(TKARVENOF& w, const char* name) {
  const std::string page = OptionCatalog::Instance().Find(name)->page;
  w.ShowPage(page.substr(0, page.find(" / ")));
  WindowTest::Pump();
}

TDateTime At(int h, int m) {
  TDateTime t = 0;
  EXPECT_TRUE(TryEncodeTime(h, m, 0, 0, t));
  return t;
}

// The controls whose forms put their caption on the right.
std::set<std::string> RightLabels() {
  std::set<std::string> out;
  for (const PageForm& f : PageForms())
    for (const FormGroup& g : f.groups)
      for (const FormRow& row : g.rows)
        for (const std::string& cell : row)
          if (FormLabelRight(cell)) out.insert(FormControlName(cell));
  return out;
}

class WindowEditors : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
};

TEST_F(WindowEditors, EveryOptionHasALabelledEditorWithItsCaptionPlacedOnTheLeft) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1200, 800);
  w.show();
  int labelled = 0;
  for (const OptionSpec& entry : OptionCatalog::Instance().Specs()) {
    SCOPED_TRACE(entry.name);
    if (entry.kind == OptionKind::JobList) continue;
    LabelledEditor* e = w.Binder().Labelled(entry.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Widget()->objectName().toStdString(), entry.name);
    EXPECT_EQ(e->Tag(), app.Session.Opt(entry.name).Tag());
    // A form puts a few captions right of their editors ("Ab [100] Fehler, ...").
    EXPECT_EQ(e->LabelPosition(), RightLabels().count(entry.name) ? TxLabelPos::lpRightCenter : TxLabelPos::lpLeftCenter);
    const Option& o = app.Session.Opt(entry.name);
    const std::string caption = OptionBinder::ShownCaption(o);
    if (auto* box = qobject_cast<TkvCheckBox*>(e->Widget())) {
      if (w.Binder().CaptionRoleOf(entry.name) == CaptionRole::Hidden) {
        // A grid box: the row and column headings say it, the hint keeps the caption.
        EXPECT_TRUE(box->Caption().isEmpty());
        EXPECT_EQ(box->toolTip().toStdString().substr(0, caption.size()), caption);
      } else {
        EXPECT_EQ(box->Caption().toStdString(), caption);
      }
      EXPECT_EQ(box->AllowGrayed(), entry.allowGrayed || entry.threeState);
    } else if (entry.kind != OptionKind::RadioGroup) {
      EXPECT_FALSE(caption.empty());
      if (w.Binder().CaptionRoleOf(entry.name) == CaptionRole::Hidden) {
        EXPECT_TRUE(e->LabelCaption().isEmpty());
        EXPECT_EQ(e->Widget()->toolTip().toStdString().substr(0, caption.size()), caption);
      } else {
        EXPECT_EQ(e->LabelCaption().toStdString(), caption);
      }
      ++labelled;
    }
  }
  EXPECT_GT(labelled, 150);

  // A label shares its editor's parent and stands left of it (or right, where the form
  // says so), vertically centred, inside its parent.
  for (const char* name : {"SuchPfad", "diffSekunden", "MaxErrors", "JobStartdatum", "XAQU"}) {
    SCOPED_TRACE(name);
    ShowPageOf(w, name);
    LabelledEditor* e = w.Binder().Labelled(name);
    TBoundLabel2* label = e->Label1();
    QWidget* editor = e->Widget();
    EXPECT_EQ(label->parentWidget(), editor->parentWidget());
    EXPECT_TRUE(label->isVisible());
    const LabelPoint p = PlaceLabel(e->LabelPosition(),
                                    {editor->x(), editor->y(), editor->width(), e->EditorHeight()}, label->width(),
                                    label->height(), label->Margins());
    EXPECT_EQ(label->x(), p.X);
    EXPECT_EQ(label->y(), p.Y);
    if (e->LabelPosition() == TxLabelPos::lpLeftCenter)
      EXPECT_EQ(label->x() + label->width() + label->Margins().Left, editor->x());
    else
      EXPECT_GT(label->x(), editor->x() + editor->width());
    EXPECT_GE(label->x(), 0);  // the layout left room for it
    EXPECT_LE(label->x() + label->width(), label->parentWidget()->width());
  }
  w.close();
}

TEST_F(WindowEditors, EditorsAndModelFollowEachOther) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  app.Session.HasChanged = false;
  app.Session.SaveActionEnabled = false;
  // Editor -> model.
  auto* path = qobject_cast<TkvButtonEdit*>(w.Binder().Editor("ZielPfad"));
  ASSERT_NE(path, nullptr);
  path->SetText(QStringLiteral("/ziel/neu"));
  EXPECT_EQ(app.Session.Opt("ZielPfad").Text(), "/ziel/neu");
  EXPECT_TRUE(app.Session.HasChanged);
  auto* spin = qobject_cast<TkvSpinEdit*>(w.Binder().Editor("diffSekunden"));
  spin->SetValue(7);
  EXPECT_EQ(app.Session.Opt("diffSekunden").Value(), 7);
  auto* days = qobject_cast<TkvCheckListBox*>(w.Binder().Editor("JobWochentag"));
  ASSERT_NE(days, nullptr);
  days->SetChecked(0, true);
  days->SetChecked(6, true);
  EXPECT_EQ(app.Session.Opt("JobWochentag").EditValue(), 0x41U);
  auto* radio = qobject_cast<TkvRadioGroup*>(w.Binder().Editor("OptWindows"));
  radio->SetItemIndex(2);
  EXPECT_EQ(app.Session.Opt("OptWindows").ItemIndex(), 2);
  auto* memo = qobject_cast<TkvMemo*>(w.Binder().Editor("AuftragInfo"));
  memo->SetLines({QStringLiteral("eins"), QStringLiteral("zwei")});
  EXPECT_EQ(app.Session.Opt("AuftragInfo").Lines().Count(), 2);
  auto* date = qobject_cast<TkvDateEdit*>(w.Binder().Editor("JobStopDatum"));
  date->SetDate(EncodeDate(2030, 5, 6));
  EXPECT_EQ(app.Session.Opt("JobStopDatum").Date(), EncodeDate(2030, 5, 6));
  auto* time = qobject_cast<TkvTimeEdit*>(w.Binder().Editor("JobStartzeit"));
  time->SetTime(At(6, 30));
  EXPECT_NEAR(app.Session.Opt("JobStartzeit").Time(), At(6, 30), 1e-9);

  // Model -> editor (a switch, a preset or a load sets the option).
  app.Session.Opt("SuchPfad").SetText("/quelle/x");
  EXPECT_EQ(qobject_cast<TkvButtonEdit*>(w.Binder().Editor("SuchPfad"))->Text(), QStringLiteral("/quelle/x"));
  app.Session.Opt("OptUpdate").SetState(CheckState::Grayed);
  EXPECT_EQ(qobject_cast<TkvCheckBox*>(w.Binder().Editor("OptUpdate"))->State(), CheckState::Grayed);

  // A box that does not allow grayed refuses it from its editor too.
  auto* test = qobject_cast<TkvCheckBox*>(w.Binder().Editor("OptTest"));
  test->SetState(CheckState::Grayed);
  EXPECT_EQ(app.Session.Opt("OptTest").State(), CheckState::Unchecked);
  // The keys "+", "-" and "#" of a check box act on its option and are consumed.
  test->setFocus();
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
  QApplication::sendEvent(test, &plus);
  EXPECT_TRUE(app.Session.Opt("OptTest").Checked());
  EXPECT_TRUE(test->Checked());

  // Appearance: caption, hint and enabled state come from the model.
  app.Session.Opt("OptGrpPfad").SetCaption("Gruppe X");
  EXPECT_EQ(qobject_cast<TkvCheckBox*>(w.Binder().Editor("OptGrpPfad"))->Caption(), QStringLiteral("Gruppe X"));
  app.Session.Opt("ZielMax").SetEnabled(false);
  EXPECT_FALSE(w.Binder().Editor("ZielMax")->isEnabled());
  app.Session.Opt("XPRV").SetHint("Hinweis");
  EXPECT_EQ(w.Binder().Labelled("XPRV")->Hint(), QStringLiteral("Hinweis"));
  w.close();
}

TEST_F(WindowEditors, PageRulesActThroughTheEditors) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  auto box = [&](const char* name) { return qobject_cast<TkvCheckBox*>(w.Binder().Editor(name)); };
  // Copy modes exclude each other.
  box("OptSync")->click();
  EXPECT_TRUE(app.Session.Opt("OptSync").Checked());
  box("OptMove")->click();
  EXPECT_TRUE(box("OptMove")->Checked());
  EXPECT_FALSE(box("OptSync")->Checked());
  // The mode panel shows the move mode.
  EXPECT_EQ(w.ModePanel()->property("ModeImage").toInt(), 8);
  // A click on the grouping box steps its mode; mode 1 checks OptOnePfad.
  box("OptGrpPfad")->click();
  EXPECT_EQ(app.Session.Opt("OptGrpPfad").Tag(), 1);
  EXPECT_TRUE(box("OptGrpPfad")->Checked());
  EXPECT_TRUE(box("OptOnePfad")->Checked());
  EXPECT_EQ(box("OptGrpPfad")->Caption().toStdString(), GrpPfadCaption(1));
  for (int i = 0; i < 3; ++i) box("OptGrpPfad")->click();
  EXPECT_EQ(app.Session.Opt("OptGrpPfad").Tag(), 0);
  EXPECT_FALSE(box("OptGrpPfad")->Checked());
  // An archive box without its folder is unchecked again after the click, with a note.
  boxes.shown.clear();
  box("OptArchiv")->click();
  EXPECT_FALSE(box("OptArchiv")->Checked());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().find("Archiv"), std::string::npos);
  // Paths show their expansion in the display fields.
  qobject_cast<TkvButtonEdit*>(w.Binder().Editor("ArchivPfad"))->SetText(QStringLiteral("/archiv/eins"));
  EXPECT_EQ(w.DisplayField("AktArchiv")->Text(), QStringLiteral("/archiv/eins"));
  EXPECT_EQ(w.DisplayField("ArchivPfad12")->Text(), QStringLiteral("/archiv/eins"));
  // The rate unit renames the labels of the run display.
  app.Session.Opt("OptZeiteinheit").SetChecked(true);
  EXPECT_EQ(w.DisplayField("doitFile")->LabelCaption().toStdString(), "Dateien/" + RateUnitText(CheckState::Checked));
  // "[Passwort]" shows the login passwords.
  auto* pass = qobject_cast<TkvTextEdit*>(w.Binder().Editor("XAQP"));
  EXPECT_EQ(pass->EchoMode(), TxEchoMode::eemPassword);
  XAMPSubLabelClick(app);
  EXPECT_EQ(pass->EchoMode(), TxEchoMode::eemNormal);
  w.close();
}

TEST_F(WindowEditors, TheRunLockDisablesTheLockedPagesAndTheJobList) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  DisableControls(app);
  EXPECT_FALSE(w.Binder().Editor("SuchPfad")->isEnabled());   // "Auswahl"
  EXPECT_FALSE(w.Binder().Editor("ProgStartzeit")->isEnabled());  // "Planung"
  EXPECT_TRUE(w.Binder().Editor("AuftragInfo")->isEnabled());  // "Auftrag" stays
  EXPECT_FALSE(w.JobListWidget()->isEnabled());
  EXPECT_FALSE(w.EditJobWidget()->isEnabled());
  EXPECT_FALSE(w.Action("A_Start")->isEnabled());
  EXPECT_FALSE(w.Action("A_Sichern")->isEnabled());
  EXPECT_TRUE(w.Action("A_Halt")->isEnabled());
  EXPECT_TRUE(w.Action("ChangeEinheit")->isEnabled());
  EnableControls(app);
  EXPECT_TRUE(w.Binder().Editor("SuchPfad")->isEnabled());
  EXPECT_TRUE(w.JobListWidget()->isEnabled());
  EXPECT_TRUE(w.Action("A_Start")->isEnabled());
  EXPECT_FALSE(w.Action("A_Halt")->isEnabled());
  w.close();
}

// A run locks the page the user works on: the focused field is disabled, but the page
// does not scroll to another field meanwhile, and the focus comes back afterwards.
TEST_F(WindowEditors, ARunLeavesThePageWhereTheUserWas) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  w.ShowPage("Einstellung");
  Pump();
  w.resize(1016, 600);  // lower than the page
  Pump();
  QWidget* field = w.Binder().Editor("CopyPause");
  ASSERT_NE(field, nullptr);
  QScrollArea* scroll = nullptr;
  for (QWidget* p = field->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
  ASSERT_NE(scroll, nullptr);
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page must scroll for the case to show";
  field->setFocus();
  Pump();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused == field || field->isAncestorOf(focused));
  const int top = scroll->verticalScrollBar()->value();
  DisableControls(app);
  Pump();
  EXPECT_FALSE(field->isEnabled());
  EXPECT_EQ(scroll->verticalScrollBar()->value(), top);
  EnableControls(app);
  Pump();
  EXPECT_EQ(scroll->verticalScrollBar()->value(), top);
  EXPECT_EQ(QApplication::focusWidget(), focused);
  w.close();
}

TEST_F(WindowEditors, ActivePageIsTheCataloguePageCaption) {
  AppState app;
  TKARVENOF w(app, in);
  for (const char* page : {"Auftrag", "Auswahl", "Filter", "Mail/Login", "Daten", "Protokoll"}) {
    w.ShowPage(page);
    EXPECT_EQ(w.ActivePage(), page);
  }
  // The settings menu shows a page.
  w.Action("m_e_D")->trigger();
  EXPECT_EQ(w.ActivePage(), "Filter");
}

TEST_F(WindowEditors, PageMenuNamesEveryPageInItsLetterOrder) {
  struct Item {
    const char* action;
    const char* caption;
    const char* page;
  };
  const Item items[] = {
      {"m_e_A", "&A - Auftrag", "Auftrag"},
      {"m_e_B", "&B - Auswahl", "Auswahl"},
      {"m_e_C", "&C - Einstellung", "Einstellung"},
      {"m_e_D", "&D - Ordnerfilter", "Filter"},
      {"m_e_E", "&E - Mail/Login", "Mail/Login"},
      {"m_e_F", "&F - Planung", "Planung"},
      {"m_e_G", "&G - Monitor", "Monitor"},
      {"m_e_H", "&H - Externe Programme", "Extern"},
      {"m_e_I", "&I - HTML - Funktionen", "Html"},
      {"m_e_J", "&J - Datenbank - Funktionen", "Daten"},
      {"m_e_K", "&K - Sync - Voransicht", "Sync"},
      {"m_e_L", "&L - Protokolle", "Protokoll"},
      {"m_e_M", "&M - Versionsinfos", "Version"},
  };
  AppState app;
  TKARVENOF w(app, in);
  QMenu* menu = nullptr;
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == QStringLiteral("Ein&stellungen")) menu = a->menu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> shown;
  for (QAction* a : menu->actions())
    if (a->isVisible()) shown.push_back(a->objectName().toStdString());
  std::vector<std::string> expected;
  for (const Item& i : items) expected.push_back(i.action);
  EXPECT_EQ(shown, expected);
  for (const Item& i : items) {
    SCOPED_TRACE(i.action);
    EXPECT_EQ(w.Action(i.action)->text(), QString::fromUtf8(i.caption));
    w.ShowPage("Auftrag");
    w.Action(i.action)->trigger();
    EXPECT_EQ(w.ActivePage(), i.page);
  }
  w.close();
}

}  // namespace
}  // namespace kv
