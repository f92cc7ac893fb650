// The pages laid out as forms: every option of a form's page is placed exactly once,
// in the window as well; source and target come first on "Auswahl"; no caption repeats
// inside a group; the check boxes that head groups are the groups' titles.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <map>
#include <set>

#include "WindowTestUtil.h"
#include "app/LayoutCaptions.h"
#include "app/forms/PageForm.h"
#include "controls/kvlbledt.h"
#include "jobs/options/OptionCatalog.h"

namespace kv {
namespace {

using test::WindowTest;

// Cuts the path at its first " / ", so "Auswahl / Zeit" gives "Auswahl". Without that separator
// find() returns npos and substr() keeps the whole string, which is why "Mail/Login", with no
// spaces round its slash, stays one page.
std::string TopPage(const std::string& page) { return page.substr(0, page.find(" / ")); }

std::vector<std::string> FormPages() {
  std::vector<std::string> out;
  for (const PageForm& f : PageForms()) out.push_back(f.page);
  return out;
}

class EachForm : public ::testing::TestWithParam<std::string> {};

// Compares both ways: from the catalogue and display fields to the form, to catch a forgotten
// control, then from the form back, to catch a doubled or foreign one.
TEST_P(EachForm, NamesEveryOptionOfItsPageExactlyOnce) {
  const PageForm* form = FindPageForm(GetParam());
  ASSERT_NE(form, nullptr);
  std::map<std::string, int> named;
  // A control placed twice counts 2 here, where a plain set would hide it.
  for (const std::string& n : FormControls(*form)) ++named[n];
  std::set<std::string> displays;
  for (const PageDisplayField& f : DisplayFields())
    if (form->page == f.page) displays.insert(f.name);

  for (const OptionSpec& entry : OptionCatalog::Instance().Specs()) {
    // Sub-pages are laid out in the form of their top page, so the comparison uses the part before
    // " / ".
    if (TopPage(entry.page) != form->page || entry.kind == OptionKind::JobList) continue;
    // operator[] adds a missing name with count 0, so a forgotten option fails here and once more
    // in the loop over named below.
    EXPECT_EQ(named[entry.name], 1) << entry.name << " of " << entry.page;
  }
  for (const std::string& d : displays) EXPECT_EQ(named[d], 1) << d;
  for (const auto& [name, count] : named) {
    SCOPED_TRACE(name);
    EXPECT_EQ(count, 1);
    const OptionSpec* entry = OptionCatalog::Instance().Find(name);
    // A name may come from the catalogue with this page, from the page's display fields, or from
    // the window's own widgets.
    EXPECT_TRUE((entry && TopPage(entry->page) == form->page) || displays.count(name) || FormWindowWidget(name))
        << "not of this page";
  }
  for (const FormGroup& g : form->groups) {
    SCOPED_TRACE(g.title + g.titleBox);
    EXPECT_FALSE(g.rows.empty());
    if (!g.titleBox.empty()) {
      const OptionSpec* box = OptionCatalog::Instance().Find(g.titleBox);
      // Fatal, because the next line dereferences box; the groups after a bad title box are then
      // not checked.
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->kind, OptionKind::CheckBox);
    }
    // In a grid a row's cells are matched to the column headings by number, so a short or long row
    // would leave the two out of step.
    if (g.kind == GroupKind::Grid) {
      for (const FormRow& row : g.rows) EXPECT_EQ(row.size(), g.columns.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, EachForm, ::testing::ValuesIn(FormPages()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           // Test names may hold only letters, digits and underscores, so
                           // "Mail/Login" becomes "Mail_Login". Two pages must not end up with the
                           // same name.
                           std::string name = i.param;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

// The boxes whose catalogue captions are group headings head their groups.
TEST(PageForms, HeadingCaptionsHeadTheirGroups) {
  std::set<std::string> heads;
  for (const PageForm& f : PageForms())
    for (const FormGroup& g : f.groups)
      if (!g.titleBox.empty()) heads.insert(g.titleBox);
  for (const OptionSpec& entry : OptionCatalog::Instance().Specs()) {
    if (!FindPageForm(TopPage(entry.page)) || entry.kind != OptionKind::CheckBox) continue;
    const std::string& c = entry.caption;
    // The two suffixes include the hyphen, so the bare word "Einstellungen" needs its own
    // comparison. The check runs one way: a group may also be headed by a box with a different
    // caption.
    const bool heading = c.ends_with("-Einstellungen") || c.ends_with("-Sonderaktionen") || c == "Einstellungen";
    if (heading) {
      EXPECT_TRUE(heads.count(entry.name)) << entry.name << " \"" << c << "\"";
    }
  }
}

class WindowForms : public WindowTest {
 protected:
  // The arguments are set after the base set-up, so nothing it does can replace them.
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file, "/Q=/daten/quelle", "/Z=/sicherung/ziel"};
  }
};

TEST_F(WindowForms, EveryOptionHasOneEditorInsideItsPagesForm) {
  // Declared before the window, and so destroyed after it; the window is built on this state.
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  for (const OptionSpec& entry : OptionCatalog::Instance().Specs()) {
    if (entry.kind == OptionKind::JobList) continue;
    SCOPED_TRACE(entry.name);
    // The search goes through the whole window by object name, so 0 means a missing editor and 2
    // one that was built twice.
    EXPECT_EQ(w.findChildren<QWidget*>(QString::fromStdString(entry.name)).size(), 1);
    if (!FindPageForm(TopPage(entry.page))) continue;
    QWidget* editor = w.Binder().Editor(entry.name);
    ASSERT_NE(editor, nullptr);
    bool inForm = false, inRest = false;
    // Climbs from the editor to the top window, where parentWidget() is null, and notes on the way
    // whether it passed the form or the group for leftovers.
    for (QWidget* p = editor->parentWidget(); p; p = p->parentWidget()) {
      if (p->objectName() == QStringLiteral("Group_Weitere")) inRest = true;
      if (p->objectName().toStdString() == "Form_" + TopPage(entry.page)) inForm = true;
    }
    EXPECT_TRUE(inForm);
    EXPECT_FALSE(inRest);
  }
  // A page whose form names all its options has no group for the rest.
  for (const PageForm& form : PageForms())
    EXPECT_EQ(w.Page(form.page)->findChild<QWidget*>(QStringLiteral("Group_Weitere")), nullptr) << form.page;
  w.close();
}

TEST_F(WindowForms, SourceAndTargetComeFirstOnAuswahl) {
  AppState app;
  TKARVENOF w(app, in);
  // A fixed size keeps the positions compared below independent of the window's start size.
  w.resize(1280, 860);
  w.show();
  w.ShowPage("Auswahl");
  Pump();
  QWidget* page = w.Page("Auswahl");
  // Editors can sit in different parents, so their own x() and y() are not comparable; mapTo()
  // brings them to the page's coordinates.
  auto top = [&](const char* name) {
    QWidget* e = w.Binder().Editor(name);
    return e->mapTo(page, QPoint(0, 0));
  };
  const QPoint source = top("SuchPfad"), target = top("ZielPfad");
  EXPECT_LT(source.y(), target.y());
  for (const OptionSpec& entry : OptionCatalog::Instance().Specs()) {
    // The full page string is compared here, not TopPage(), so options of sub-pages are left out.
    if (entry.page != "Auswahl" || entry.name == "SuchPfad" || entry.name == "ZielPfad") continue;
    SCOPED_TRACE(entry.name);
    // With the source editor at x 20 and 400 wide, an editor level with or above the target passes
    // only from x 421 on.
    const QPoint p = top(entry.name.c_str());
    // Beside the folders (the right column) or below them.
    EXPECT_TRUE(p.y() > target.y() || p.x() > source.x() + w.Binder().Editor("SuchPfad")->width());
  }
  w.close();
}

// Inside one group no two editors show the same caption: "Archiv", "Versteckt" and
// "System" stand once each as column headings, "um" or "Zeit" follow their row's date.
TEST_F(WindowForms, NoCaptionRepeatsInsideAGroup) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  for (const PageForm& form : PageForms()) {
    for (QGroupBox* group : w.Page(form.page)->findChildren<QGroupBox*>()) {
      SCOPED_TRACE(form.page + " / " + group->objectName().toStdString());
      std::map<QString, int> seen;
      for (QWidget* child : group->findChildren<QWidget*>()) {
        // Looks at children and grandchildren, deep enough for a label held by an editor or a row
        // widget. Every child found lies below the group, so if its parent is not the group, a
        // grandparent exists.
        if (child->parentWidget() != group && child->parentWidget()->parentWidget() != group) continue;
        QString caption;
        if (auto* box = qobject_cast<TkvCheckBox*>(child)) caption = box->Caption();
        else if (auto* e = dynamic_cast<LabelledEditor*>(child)) caption = e->LabelCaption();
        else if (auto* label = qobject_cast<QLabel*>(child)) caption = label->text();
        // Blank captions are not counted, so several editors without a caption may share a group.
        if (!caption.trimmed().isEmpty() && !qobject_cast<TBoundLabel2*>(child)) ++seen[caption];
      }
      for (const auto& [caption, count] : seen) EXPECT_EQ(count, 1) << caption.toStdString();
    }
  }
  w.close();
}

// At the window's start size no caption of a form page is cut: every check box and
// caption label has its full width and stands inside its parent, and the page needs no
// sideways scrolling.
TEST_F(WindowForms, NoCaptionIsCutAtTheStartSize) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  for (const PageForm& form : PageForms()) {
    // Widgets on a tab in the background are not visible, and the loop below skips invisible ones;
    // without this call it would check nothing there.
    w.ShowPage(form.page);
    Pump();
    auto* area = qobject_cast<QScrollArea*>(w.Page(form.page));
    ASSERT_NE(area, nullptr);
    // A maximum of 0 means the content is no wider than the viewport.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << form.page;
    for (QWidget* c : w.Page(form.page)->findChildren<QWidget*>()) {
      const bool caption = qobject_cast<TkvCheckBox*>(c) || qobject_cast<TBoundLabel2*>(c) ||
                           (qobject_cast<QLabel*>(c) && !qobject_cast<QLabel*>(c)->wordWrap());
      // Labels that wrap are already out, since they may rightly be narrower than their size hint.
      if (!caption || !c->isVisible() || c->sizeHint().width() <= 0) continue;
      SCOPED_TRACE(form.page + " / " + c->objectName().toStdString() + " " +
                   (qobject_cast<QLabel*>(c) ? qobject_cast<QLabel*>(c)->text().toStdString() : std::string()));
      EXPECT_GE(c->width(), c->sizeHint().width());
      EXPECT_GE(c->x(), 0);
      // x() is relative to the parent: a caption at 200 with width 120 ends at 320 and fails in a
      // parent 300 wide.
      EXPECT_LE(c->x() + c->width(), c->parentWidget()->width());
    }
  }
  w.close();
}

// The buttons under the login grids copy the source folder's login to the others.
TEST_F(WindowForms, LoginCopyButtonsCopyTheSourceLogin) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Mail/Login");
  Pump();
  QWidget* user = w.Binder().Editor("XAQU");
  user->setFocus();
  QTest::keyClicks(user, QStringLiteral("buero\\admin"));
  // The click toggles the box, so it must start unticked for the source login to be on when it is
  // copied.
  QTest::mouseClick(w.Binder().Editor("XAQ"), Qt::LeftButton, {}, QPoint(w.Binder().Editor("XAQ")->width() / 2, 8));
  auto* copyAll = w.findChild<QPushButton*>(QStringLiteral("XUSRCOPY"));
  ASSERT_NE(copyAll, nullptr);
  QTest::mouseClick(copyAll, Qt::LeftButton);
  Pump();
  // The names are read from the editors, the ticks further down from the session's options, so
  // both the window and the model are checked.
  for (const char* u : {"XAZU", "XAVU", "XAAU", "XAPU"}) {
    SCOPED_TRACE(u);
    EXPECT_EQ(qobject_cast<TkvTextEdit*>(w.Binder().Editor(u))->Text().toStdString(), "buero\\admin");
  }
  for (const char* b : {"XAZ", "XAV", "XAA", "XAP"}) EXPECT_TRUE(app.Session.Opt(b).Checked()) << b;
  EXPECT_EQ(app.Session.Opt("JAZU").Text(), "");  // the job's logins stay
  ASSERT_NE(w.findChild<QPushButton*>(QStringLiteral("AUSRCOPY")), nullptr);
  w.close();
}

}  // namespace
}  // namespace kv
