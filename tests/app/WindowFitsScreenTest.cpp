// What a user needs stands inside the window without scrolling: on a 1024 x 768 screen
// every button of every page and every tool bar action (none hidden behind the tool
// bar's overflow arrow), at the start size 1280 x 860 also every group of every page
// down to its last row.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <string>
#include <vector>

#include "WindowTestUtil.h"

namespace kv {
namespace {

using test::WindowTest;

struct ScreenCase {
  const char* name;
  int width, height;
  bool groupsWhole;  // every group of a page shows its last row too
};

class WindowFitsScreen : public WindowTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file, "/Q=/daten/quelle", "/Z=/sicherung/ziel"};
  }
};

// The part of w the user sees: inside its own ancestors, the scroll views among them
// included, up to the window. Empty when some ancestor cuts it.
std::string CutBy(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
    if (!p->rect().contains(r))
      return p->objectName().toStdString() + " " + std::to_string(p->width()) + "x" + std::to_string(p->height()) +
             " holds it at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
             "x" + std::to_string(r.height());
    if (p == window) break;
  }
  return {};
}

std::string Describe(const QWidget* w) {
  std::string text = w->objectName().toStdString();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text += " \"" + b->text().toStdString() + "\"";
  if (auto* g = qobject_cast<const QGroupBox*>(w)) text += " \"" + g->title().toStdString() + "\"";
  return text;
}

TEST_P(WindowFitsScreen, ButtonsAndGroupsNeedNoScrolling) {
  const ScreenCase& c = GetParam();
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  // After the first show, which gives the window its start size.
  w.resize(c.width, c.height);
  Pump();
  // The window takes the screen's size: no page asks for more.
  std::string wants;
  for (int i = 0; i < w.Pages()->count(); ++i) {
    const QSize m = w.Pages()->widget(i)->minimumSizeHint();
    wants += w.Pages()->tabText(i).toStdString() + " " + std::to_string(m.width()) + "x" + std::to_string(m.height()) + "; ";
  }
  ASSERT_EQ(w.size(), QSize(c.width, c.height)) << "least sizes of the pages: " << wants << " window "
                                                << w.minimumSizeHint().width() << "x" << w.minimumSizeHint().height();

  for (QToolBar* bar : w.findChildren<QToolBar*>()) {
    if (!bar->isVisible() || bar->parentWidget() != &w) continue;
    SCOPED_TRACE(bar->objectName().toStdString());
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
      EXPECT_FALSE(more->isVisible()) << "actions behind the overflow arrow";
    }
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      QWidget* item = bar->widgetForAction(a);
      ASSERT_NE(item, nullptr) << a->text().toStdString();
      EXPECT_TRUE(item->isVisible()) << a->text().toStdString();
      EXPECT_EQ(CutBy(item, &w), "") << a->text().toStdString();
    }
  }

  QTabWidget* pages = w.Pages();
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    Pump();
    QWidget* page = pages->widget(i);
    SCOPED_TRACE(pages->tabText(i).toStdString());
    // A page with tabs of its own: each of them in turn (one is enough when none).
    std::vector<std::pair<QTabWidget*, int>> shown = {{nullptr, 0}};
    for (QTabWidget* inner : page->findChildren<QTabWidget*>())
      for (int t = 0; t < inner->count(); ++t) shown.push_back({inner, t});
    for (const auto& [inner, t] : shown) {
    if (inner) {
      inner->setCurrentIndex(t);
      Pump();
    }
    SCOPED_TRACE(inner ? inner->tabText(t).toStdString() : std::string());
    std::vector<QWidget*> needed;
    for (QPushButton* b : page->findChildren<QPushButton*>()) needed.push_back(b);
    for (QToolBar* bar : page->findChildren<QToolBar*>())
      for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->objectName() != QLatin1String("qt_toolbar_ext_button")) needed.push_back(b);
    if (c.groupsWhole)
      for (QGroupBox* g : page->findChildren<QGroupBox*>()) needed.push_back(g);
    for (QWidget* x : needed) {
      // Hidden on purpose (a mark of the Sync page shown only where it applies).
      if (!x->isVisibleTo(page)) continue;
      EXPECT_TRUE(x->isVisible()) << Describe(x);
      EXPECT_EQ(CutBy(x, &w), "") << Describe(x);
    }
    }
  }
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitsScreen,
                         ::testing::Values(ScreenCase{"SmallScreen", 1024, 768, false},
                                           ScreenCase{"StartSize", 1280, 860, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
