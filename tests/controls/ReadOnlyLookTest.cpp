// A read-only one-line editor is a display: the window's background instead of an
// editor's white, out of the Tab order but still focused by a click (for copying and
// F3/F4), its own text colour kept; made editable again it is an editor once more.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/kvlbledt.h"

namespace kv {
namespace {

struct LookCase {
  const char* name;
  std::function<LineEditorBase*(QWidget*)> make;
  friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }
};

const LookCase kCases[] = {
    {"TextEdit", [](QWidget* p) { return new TkvTextEdit(p); }},
    {"ButtonEdit", [](QWidget* p) { return new TkvButtonEdit(p); }},
    {"HyperLinkEdit", [](QWidget* p) { return new TkvHyperLinkEdit(p); }},
};

class ReadOnlyLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(ReadOnlyLook, ADisplayLooksLikeOne) {
  QWidget page;
  LineEditorBase* e = GetParam().make(&page);
  const QPalette app = QApplication::palette(e);
  ASSERT_NE(app.color(QPalette::Base), app.color(QPalette::Window)) << "the style tells the two apart";
  const QColor text = e->palette().color(QPalette::Text);
  EXPECT_EQ(e->palette().color(QPalette::Base), app.color(QPalette::Base));

  e->SetReadOnly(true);
  EXPECT_TRUE(e->ReadOnly());
  EXPECT_EQ(e->palette().color(QPalette::Base), app.color(QPalette::Window));
  EXPECT_EQ(e->focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(e->palette().color(QPalette::Text), text);

  e->SetReadOnly(false);
  EXPECT_EQ(e->palette().color(QPalette::Base), app.color(QPalette::Base));
  EXPECT_EQ(e->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(e->palette().color(QPalette::Text), text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyLook, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LookCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
