/*
 * Checks that real editor widgets keep their caption label in the right place through moves,
 * resizes, reparenting, renaming and destruction. The label is a sibling of its editor, a child of
 * the same parent widget, yet the editor owns it; many of the tests follow from that split.
 * Expected positions mostly come from PlaceLabel, fed with the current bounds, so these tests
 * check when and with what the label is placed, not the arithmetic itself. The fixture supplies a
 * shown page as the parent.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <climits>
#include <memory>

#include "EditorFactory.h"
#include "controls/kvlbledt.h"

using namespace kv;
using kv::test::AllEditorKinds;

namespace {

// Where the label of an editor must stand now, from its current bounds.
QPoint ExpectedPlace(LabelledEditor* e) {
  // The geometry is relative to the parent widget, which label and editor share, so the result
  // compares directly with the label's pos(). The height comes from EditorHeight(), not from the
  // rectangle.
  const QRect r = e->Widget()->geometry();
  const TBoundLabel2* l = e->Label1();
  const LabelPoint p = PlaceLabel(l->Position(), {r.x(), r.y(), r.width(), e->EditorHeight()}, l->width(),
                                  l->height(), l->Margins());
  return {p.X, p.Y};
}

// The page is shown before a test starts, because isVisible() is true only when the ancestors are
// visible too. Editors declared as locals in a test die before the page does and take themselves
// out of its child list, so nothing is deleted twice.
class LabelledEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    page_ = std::make_unique<QWidget>();
    page_->resize(800, 600);
    page_->show();
  }
  std::unique_ptr<QWidget> page_;
};

}  // namespace

TEST_F(LabelledEditorTest, EveryEditorCarriesItsLabel) {
  for (const auto& kind : AllEditorKinds()) {
    SCOPED_TRACE(kind.name);
    LabelledEditor* e = kind.make(page_.get());
    e->Widget()->show();  // a child made after its window was shown starts hidden
    TBoundLabel2* label = e->Label1();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Owner(), e->Widget());
    EXPECT_EQ(label->buddy(), e->Widget());
    EXPECT_EQ(label->parentWidget(), page_.get());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(e->LabelPosition(), TxLabelPos::lpLeftCenter);
    EXPECT_EQ(e->LabelMargin(), 3);

    e->SetName(QString::fromStdString(kind.name) + "1");
    e->SetLabelCaption(QStringLiteral("Quellordner"));
    EXPECT_EQ(e->LabelCaption(), "Quellordner");
    e->SetBounds(200, 100, 120, 21);
    EXPECT_EQ(label->pos(), ExpectedPlace(e)) << "after SetBounds";

    // Moving and sizing the editor by Qt's own calls takes the label along.
    e->Widget()->move(260, 150);
    EXPECT_EQ(label->pos(), ExpectedPlace(e)) << "after move";
    // The height changes as well as the width, since a label centred at the side depends on the
    // height alone.
    e->Widget()->resize(e->Widget()->width() + 40, e->Widget()->height() + 10);
    EXPECT_EQ(label->pos(), ExpectedPlace(e)) << "after resize";

    for (int pos = 0; pos < kLabelPosCount; ++pos) {
      e->SetLabelPosition(LabelPosFromInt(pos));
      EXPECT_EQ(label->pos(), ExpectedPlace(e)) << LabelPosName(LabelPosFromInt(pos));
    }

    // Every editor is reachable by property name.
    QObject* o = e->Widget();
    // setProperty returns true only for a property declared in the class's meta-object; an unknown
    // name would become a dynamic property and return false. Each EXPECT_TRUE here therefore
    // proves that the property is declared.
    EXPECT_TRUE(o->setProperty("Tag", 7));
    EXPECT_EQ(e->Tag(), 7);
    EXPECT_TRUE(o->setProperty("LabelCaption", QStringLiteral("Ziel")));
    EXPECT_EQ(o->property("LabelCaption").toString(), "Ziel");
    EXPECT_TRUE(o->setProperty("LabelMargin", 5));
    EXPECT_EQ(label->Margins(), (LabelMargins{5, 5, 5, 5}));
    // The property carries the place as an integer, and 3 is lpTopLeft.
    EXPECT_TRUE(o->setProperty("LabelPosition", 3));
    EXPECT_EQ(e->LabelPosition(), TxLabelPos::lpTopLeft);
    EXPECT_EQ(o->property("LabelPosition").toInt(), 3);
    EXPECT_TRUE(o->setProperty("Hint", QStringLiteral("XAMU Benutzer")));
    EXPECT_EQ(e->Widget()->toolTip(), "XAMU Benutzer");
    EXPECT_EQ(FindLabelledEditor(e->Widget()), e);
  }
}

TEST_F(LabelledEditorTest, HiddenEditorPlacesItsLabelWhenShown) {
  // Qt reports moves of a hidden widget when it is shown; SetBounds places at once.
  TkvTextEdit e(page_.get());
  e.SetLabelCaption(QStringLiteral("Datei"));
  e.move(300, 200);
  e.show();
  EXPECT_EQ(e.Label1()->pos(), ExpectedPlace(&e));
  e.hide();
  e.SetBounds(100, 100, 80, 21);
  EXPECT_EQ(e.Label1()->pos(), ExpectedPlace(&e));
}

TEST_F(LabelledEditorTest, DialogFieldPlacesItsLabelLeftOfTheEditor) {
  // As a run-time dialog builds a text field: parent, name, text, margin 4, caption,
  // then top, left and width.
  auto* e = new TkvTextEdit;
  e->setParent(page_.get());
  // setParent leaves a widget hidden, even under a visible parent, so the editor has to be shown
  // explicitly.
  e->show();
  e->SetName(QStringLiteral("S1"));
  e->SetText(QStringLiteral("Meier"));
  e->SetLabelMargin(4);
  e->SetLabelCaption(QStringLiteral("Name"));
  // Top and left are set one after the other, so the label must be right after the last call, not
  // just after the first.
  e->move(e->x(), 40);
  e->move(75, 40);
  e->resize(255, e->height());
  TBoundLabel2* l = e->Label1();
  // The label's right edge plus the margin of 4 meets the editor's left edge at 75.
  EXPECT_EQ(l->x() + l->width() + 4, 75);
  EXPECT_EQ(l->y(), 40 + HalfOf(e->height()) - HalfOf(l->height()));
  EXPECT_EQ(l->Position(), TxLabelPos::lpLeftCenter);
}

TEST_F(LabelledEditorTest, EditorHeight21AndLabelHeight12PlaceTheLabelAtTopPlus4) {
  TkvTextEdit e(page_.get());
  TBoundLabel2* l = e.Label1();
  // Automatic sizing goes off first, so that the caption does not decide the size and the label
  // stays at 30 x 12. Then Y = 50 + 10 - 6 = 54, and on the right X = 100 + 80 + 3 = 183.
  l->SetAutoSize(false);
  l->SetHeight(12);
  l->SetWidth(30);
  e.SetBounds(100, 50, 80, 21);
  EXPECT_EQ(l->geometry(), QRect(100 - 30 - 3, 54, 30, 12));
  e.SetLabelPosition(TxLabelPos::lpRightCenter);
  EXPECT_EQ(l->geometry(), QRect(183, 54, 30, 12));
}

TEST_F(LabelledEditorTest, NegativeMarginIsRefusedBeforeAnythingChanges) {
  TkvSpinEdit e(page_.get());
  e.SetLabelCaption(QStringLiteral("Wert"));
  e.SetBounds(100, 50, 80, 21);
  const QRect before = e.Label1()->geometry();
  EXPECT_THROW(e.SetLabelMargin(-1), RangeError);
  // The property route has to apply the same check and let the exception through to the caller.
  EXPECT_THROW(e.setProperty("LabelMargin", INT_MIN), RangeError);
  EXPECT_EQ(e.Label1()->Margins(), (LabelMargins{3, 3, 3, 3}));
  EXPECT_EQ(e.Label1()->geometry(), before);
  // 200 fits the one-byte enum but lies beyond the last place, 11.
  EXPECT_THROW(e.SetLabelPosition(static_cast<TxLabelPos>(200)), RangeError);
  EXPECT_THROW(e.setProperty("LabelPosition", 12), RangeError);
  EXPECT_EQ(e.LabelPosition(), TxLabelPos::lpLeftCenter);
}

TEST_F(LabelledEditorTest, OverflowingMarginKeepsTheLabelWhereItWas) {
  TkvTextEdit e(page_.get());
  e.SetBounds(5, 20, 80, 21);
  const QRect before = e.Label1()->geometry();
  // The label's left would be 5 - width - INT_MAX, which falls below INT_MIN as soon as the label
  // is wider than 6 pixels.
  EXPECT_THROW(e.SetLabelMargin(INT_MAX), IntOverflowError);
  EXPECT_EQ(e.LabelMargin(), INT_MAX);  // the margins were set before the placement failed
  EXPECT_EQ(e.Label1()->geometry(), before);
  // Moving the editor cannot raise out of the event loop; the label just stays.
  e.move(30, 30);
  EXPECT_EQ(e.Label1()->geometry(), before);
  // A margin that fits places the label again, now against the editor's new left edge at 30.
  e.SetLabelMargin(0);
  EXPECT_EQ(e.Label1()->x() + e.Label1()->width(), 30);

  // SetBounds gives the editor its bounds first; only the label stays behind.
  e.SetLabelPosition(TxLabelPos::lpRightTop);
  const QRect placed = e.Label1()->geometry();
  // No exception is expected here, though the right place no longer fits. The next SetBounds
  // reports it: 10 + 80 + INT_MAX - 50 is INT_MAX + 40.
  e.Label1()->SetMarginRight(INT_MAX - 50);
  EXPECT_THROW(e.SetBounds(10, 10, 80, 21), IntOverflowError);
  EXPECT_EQ(e.geometry(), QRect(10, 10, 80, 21));
  EXPECT_EQ(e.Label1()->geometry(), placed);
}

TEST_F(LabelledEditorTest, OneMarginForAllSidesReadsBackTheLeftOne) {
  TkvTextEdit e(page_.get());
  e.SetLabelCaption(QStringLiteral("Pfad"));
  e.SetLabelMargin(4);
  EXPECT_EQ(e.Label1()->Margins(), (LabelMargins{4, 4, 4, 4}));
  EXPECT_EQ(e.LabelMargin(), 4);
  // Changing only the top margin must not show in LabelMargin(), which reads the left one. The top
  // margin still counts for lpTopLeft: the label's bottom ends at 100 - 10 = 90.
  e.Label1()->SetMarginTop(10);
  EXPECT_EQ(e.LabelMargin(), 4);
  e.SetBounds(10, 100, 120, 21);
  e.SetLabelPosition(TxLabelPos::lpTopLeft);
  EXPECT_EQ(e.Label1()->y() + e.Label1()->height(), 100 - 10);
  EXPECT_EQ(e.Label1()->x(), 10);
}

TEST_F(LabelledEditorTest, SettingTheSamePositionReplacesTheLabel) {
  TkvCheckBox e(page_.get());
  e.SetLabelCaption(QStringLiteral("Archiv"));
  e.SetBounds(100, 100, 100, 21);
  const QPoint placed = e.Label1()->pos();
  // Displaces the label by hand; setting the place it already has must bring it back, so the
  // setter may not return early on an equal value.
  e.Label1()->move(0, 0);
  e.SetLabelPosition(TxLabelPos::lpLeftCenter);
  EXPECT_EQ(e.Label1()->pos(), placed);
  e.Label1()->move(0, 0);
  e.Label1()->SetPosition(TxLabelPos::lpLeftCenter);  // through the label: placed via its owner
  EXPECT_EQ(e.Label1()->pos(), placed);
}

TEST_F(LabelledEditorTest, NamingClearsOnlyTheExactSubLabelCaption) {
  TkvTextEdit unnamed(page_.get());
  EXPECT_EQ(unnamed.LabelCaption(), "SubLabel");

  TkvTextEdit named(page_.get());
  named.SetName(QStringLiteral("SuchPfad"));
  EXPECT_EQ(named.LabelCaption(), "");

  // Qt's own setObjectName has to clear the default caption just as SetName does.
  TkvTextEdit viaQt(page_.get());
  viaQt.setObjectName(QStringLiteral("ZielPfad"));
  EXPECT_EQ(viaQt.LabelCaption(), "");

  TkvTextEdit other(page_.get());
  // The comparison is case-sensitive, so this caption counts as the user's own and survives the
  // naming.
  other.SetLabelCaption(QStringLiteral("sublabel"));
  other.SetName(QStringLiteral("VersionPfad"));
  EXPECT_EQ(other.LabelCaption(), "sublabel");

  // A rename does not move the label.
  TkvCheckBox box(page_.get());
  box.SetBounds(300, 300, 50, 21);
  const QPoint at = box.Label1()->pos();
  box.SetName(QStringLiteral("OptArchiv"));
  EXPECT_EQ(box.Label1()->pos(), at);

  // TkvLabel is the exception: naming it keeps the default caption.
  TkvLabel label(page_.get());
  label.SetName(QStringLiteral("Info1"));
  EXPECT_EQ(label.LabelCaption(), "SubLabel");
  label.SetLabelCaption(QStringLiteral("Info"));
  EXPECT_EQ(label.LabelCaption(), "Info");
}

TEST_F(LabelledEditorTest, HidingOrDisablingTheEditorLeavesTheLabel) {
  // As a child of the page and not of the editor, the label inherits neither the hidden nor the
  // disabled state.
  TkvTextEdit e(page_.get());
  e.SetLabelCaption(QStringLiteral("Server"));
  e.hide();
  EXPECT_TRUE(e.Label1()->isVisible());
  e.setEnabled(false);
  EXPECT_TRUE(e.Label1()->isEnabled());
  e.show();
  EXPECT_TRUE(e.Label1()->isVisible());
}

TEST_F(LabelledEditorTest, TheLabelFollowsTheEditorsParent) {
  QWidget other(page_.get());
  other.setGeometry(0, 0, 400, 300);
  other.show();
  TkvTextEdit e;
  EXPECT_EQ(e.Label1()->parentWidget(), nullptr);
  e.setParent(page_.get());
  EXPECT_EQ(e.Label1()->parentWidget(), page_.get());
  EXPECT_TRUE(e.Label1()->isVisible());

  // Hidden on purpose, to show that a change of parent overrides an earlier hide().
  e.Label1()->hide();
  e.setParent(&other);
  EXPECT_EQ(e.Label1()->parentWidget(), &other);
  EXPECT_TRUE(e.Label1()->isVisible()) << "made visible whenever the parent is set";

  e.setParent(nullptr);
  EXPECT_EQ(e.Label1()->parentWidget(), nullptr);
  EXPECT_FALSE(e.Label1()->isVisible()) << "no window of its own";
}

TEST_F(LabelledEditorTest, EditorWithoutLabelStillMovesAndAnswersDefaults) {
  TkvMemo e(page_.get());
  // The guarded pointer turns null if the label is destroyed, so the test can tell a detached
  // label from a deleted one.
  QPointer<TBoundLabel2> old = e.Label1();
  e.SetLabel1(nullptr);
  EXPECT_EQ(e.LabelCaption(), "");
  // Without a label the getter answers 8, not the 3 that a new label starts with.
  EXPECT_EQ(e.LabelMargin(), 8);
  EXPECT_EQ(e.LabelPosition(), TxLabelPos::lpLeftCenter);
  e.SetLabelCaption(QStringLiteral("x"));
  e.SetLabelMargin(-5);  // no label: nothing is checked or changed
  e.SetLabelPosition(TxLabelPos::lpTopLeft);
  e.SetBounds(10, 20, 200, 50);
  EXPECT_EQ(e.geometry(), QRect(10, 20, 200, 50));
  ASSERT_TRUE(old);
  // The setters called after the detachment must not have reached the old label.
  EXPECT_EQ(old->Caption(), "SubLabel");
  EXPECT_EQ(old->Position(), TxLabelPos::lpLeftCenter);
  e.CreateLabel1();  // a new label, owned like the first one
  ASSERT_NE(e.Label1(), nullptr);
  EXPECT_NE(e.Label1(), old.data());
}

TEST_F(LabelledEditorTest, TheEditorOwnsItsLabel) {
  QPointer<TBoundLabel2> label;
  {
    TkvSpinEdit e(page_.get());
    label = e.Label1();
    ASSERT_TRUE(label);
  }
  EXPECT_FALSE(label) << "the label goes with its editor";

  // Here editor and label are both children of the same dying widget, while the editor also owns
  // the label. Whichever goes first, the other must not delete it again or use it afterwards.
  auto* parent = new QWidget(page_.get());
  auto* e = new TkvDateEdit(parent);
  label = e->Label1();
  delete parent;  // both go with their parent, in whatever order
  EXPECT_FALSE(label);
}

TEST_F(LabelledEditorTest, FocusedInnerFieldFindsItsEditor) {
  TkvSpinEdit spin(page_.get());
  // A spin box holds a line edit of its own, which can be the widget at hand when focus is looked
  // up. The search must go from there up to the enclosing editor, and give null when no ancestor
  // is one.
  QLineEdit* inner = spin.findChild<QLineEdit*>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(FindLabelledEditor(inner), &spin);
  QWidget plain(page_.get());
  EXPECT_EQ(FindLabelledEditor(&plain), nullptr);
}
