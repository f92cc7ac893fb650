/*
 * Sets, steps and types values in the editor controls and checks what they hold, show and report.
 * Changes are counted on two paths: ChangeCounter listens to the notifier that editors share
 * through LabelledEditor, CountClassSignal to the class's own Changed signal. One table test
 * drives many classes through their Qt properties, and the tests after it cover the rules of
 * single classes, such as bounds, empty values and refused input. Editors get the fixture's page
 * as parent, and key presses are sent straight to the widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/kvlbledt.h"

using namespace kv;

namespace {

// Counts the change reports of one editor, through its notifier.
struct ChangeCounter {
  // The connection holds a pointer to this counter and lasts as long as the notifier, not the
  // counter. The editor must therefore report nothing more once the counter has gone out of scope.
  explicit ChangeCounter(LabelledEditor* e) {
    QObject::connect(e->Notifier(), &EditorNotifier::Changed, e->Notifier(), [this, e](QWidget* sender) {
      ++count;
      EXPECT_EQ(sender, e->Widget());
    });
  }
  int count = 0;
};

// Counts the class's own Changed signals while the action runs. The connection is cut before
// returning because its lambda refers to the local n.
template <typename T>
int CountClassSignal(T* editor, const std::function<void()>& action) {
  int n = 0;
  auto c = QObject::connect(editor, &T::Changed, [&n] { ++n; });
  action();
  QObject::disconnect(c);
  return n;
}

// One row of the table test: how to make the editor, which Qt property to write, and the value
// that must be read back from it.
struct ValueCase {
  const char* name;
  std::function<LabelledEditor*(QWidget*)> make;
  const char* property;
  QVariant value;
};

// Wraps creation and an optional setup in one function. The setup runs before the caller gets the
// editor, so changes it causes happen before a counter is attached and do not spoil the count.
template <typename T>
std::function<LabelledEditor*(QWidget*)> Make(std::function<void(T*)> setup = {}) {
  return [setup](QWidget* parent) -> LabelledEditor* {
    auto* e = new T(parent);
    if (setup) setup(e);
    return e;
  };
}

// sendEvent delivers at once, so the result can be checked on the next line without running the
// event loop. Only the press is sent, no release.
void SendKey(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

class EditorValuesTest : public testing::Test {
 protected:
  void SetUp() override { page_ = std::make_unique<QWidget>(); }
  // Parent of the editors in each test. Editors that are locals of a test body are destroyed
  // before the page; those made with new are left to it.
  std::unique_ptr<QWidget> page_;
};

}  // namespace

TEST_F(EditorValuesTest, ProgramSetValuesReportOneChangeEach) {
  const QStringList three{"Mo", "Di", "Mi"};
  // Setups marked [&] refer to the list three, so the table must not outlive this test. The
  // numeric EditValue of check lists is a bit mask with item 0 as the lowest bit: 5 is Mo and Mi,
  // 6 is Di and Mi, 3 is Mo and Di.
  const ValueCase cases[] = {
      {"TkvTextEdit", Make<TkvTextEdit>(), "Text", QStringLiteral("C:/Daten")},
      {"TkvButtonEdit", Make<TkvButtonEdit>(), "Text", QStringLiteral("/srv/ziel")},
      {"TkvMaskEdit", Make<TkvMaskEdit>(), "Text", QStringLiteral("12")},
      {"TkvHyperLinkEdit", Make<TkvHyperLinkEdit>(), "Text", QStringLiteral("https://example.org")},
      {"TkvPopupEdit", Make<TkvPopupEdit>(), "Text", QStringLiteral("x")},
      {"TkvBlobEdit", Make<TkvBlobEdit>(), "Value", QByteArray("\x01\x02", 2)},
      {"TkvSpinEdit", Make<TkvSpinEdit>(), "Value", 42},
      {"TkvCurrencyEdit", Make<TkvCurrencyEdit>(), "Value", 1234.5678},
      {"TkvCalcEdit", Make<TkvCalcEdit>(), "Value", 7.25},
      {"TkvDateEdit", Make<TkvDateEdit>(), "Date", 45000.0},
      {"TkvTimeEdit", Make<TkvTimeEdit>(), "Time", 0.5},
      {"TkvMemo", Make<TkvMemo>(), "Lines", QStringList{"eins", "zwei"}},
      {"TkvRichEdit", Make<TkvRichEdit>(), "Text", QStringLiteral("a\nb")},
      {"TkvCheckBox", Make<TkvCheckBox>(), "Checked", true},
      {"TkvCheckBox grayed", Make<TkvCheckBox>([](TkvCheckBox* b) { b->SetAllowGrayed(true); }), "State", 2},
      {"TkvRadioButton", Make<TkvRadioButton>(), "Checked", true},
      {"TkvCheckListBox", Make<TkvCheckListBox>([&](TkvCheckListBox* l) { l->SetItems(three); }), "EditValue",
       qint64{5}},
      {"TkvRadioGroup", Make<TkvRadioGroup>([&](TkvRadioGroup* g) { g->SetItems(three); }), "ItemIndex", 1},
      {"TkvCheckGroup", Make<TkvCheckGroup>([&](TkvCheckGroup* g) { g->SetItems(three); }), "EditValue",
       qint64{6}},
      {"TkvComboBox", Make<TkvComboBox>(), "Text", QStringLiteral("frei")},
      {"TkvComboBox index", Make<TkvComboBox>([&](TkvComboBox* c) { c->SetItems(three); }), "ItemIndex", 2},
      {"TkvMRUEdit", Make<TkvMRUEdit>(), "Text", QStringLiteral("zuletzt")},
      {"TkvImageComboBox",
       Make<TkvImageComboBox>([](TkvImageComboBox* c) {
         c->AddItem("Aus", 0);
         c->AddItem("Ein", 1);
       }),
       "EditValue", 1},
      {"TkvLookupComboBox",
       Make<TkvLookupComboBox>([](TkvLookupComboBox* c) {
         // Caption first, value second: EditValue is matched against "MS", not against the text
         // shown.
         c->AddItem("Firebird", "FB");
         c->AddItem("MS SQL", "MS");
       }),
       "EditValue", QStringLiteral("MS")},
      {"TkvExtLookupComboBox",
       Make<TkvExtLookupComboBox>([](TkvExtLookupComboBox* c) { c->AddItem("A", 10); }), "EditValue", 10},
      {"TkvColorComboBox", Make<TkvColorComboBox>(), "ColorValue", QColor(255, 0, 0)},
      {"TkvCheckComboBox", Make<TkvCheckComboBox>([&](TkvCheckComboBox* c) { c->SetCheckItems(three); }),
       "EditValue", qint64{3}},
      {"TkvShellComboBox", Make<TkvShellComboBox>(), "Path", QStringLiteral("/tmp")},
      {"TkvListBox", Make<TkvListBox>([&](TkvListBox* l) { l->SetItems(three); }), "ItemIndex", 1},
      {"TkvLabel", Make<TkvLabel>(), "Caption", QStringLiteral("Info")},
      {"TkvProgressBar", Make<TkvProgressBar>(), "Position", 30},
      {"TkvTrackBar", Make<TkvTrackBar>(), "Position", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LabelledEditor* e = c.make(page_.get());
    QObject* o = e->Widget();
    // indexOfSignal gives -1 for an unknown signature. The notifier's signal carries the sender,
    // whereas the class's own has no arguments.
    EXPECT_GE(o->metaObject()->indexOfSignal("Changed()"), 0);
    ChangeCounter changes(e);
    // setProperty returns false for a name the class does not declare, so a misspelt property in
    // the table stops the test here.
    ASSERT_TRUE(o->setProperty(c.property, c.value));
    EXPECT_EQ(o->property(c.property), c.value);
    EXPECT_EQ(changes.count, 1);
    // The same value again is no change.
    o->setProperty(c.property, c.value);
    EXPECT_EQ(changes.count, 1);
  }
}

TEST_F(EditorValuesTest, CheckBoxGrayedOnlyWhenAllowed) {
  TkvCheckBox box(page_.get());
  EXPECT_EQ(box.State(), CheckState::Unchecked);
  // Without permission the grayed state is ignored quietly, while a number outside the
  // enumeration, like 3 below, throws.
  box.SetState(CheckState::Grayed);
  EXPECT_EQ(box.State(), CheckState::Unchecked);
  EXPECT_FALSE(box.AllowGrayed());
  EXPECT_EQ(CountClassSignal(&box, [&] { box.SetChecked(true); }), 1);
  EXPECT_TRUE(box.Checked());
  box.SetAllowGrayed(true);
  box.SetState(CheckState::Grayed);
  EXPECT_EQ(box.State(), CheckState::Grayed);
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(box.property("State").toInt(), 2);
  // Taking the permission away from a grayed box cannot leave it grayed: it falls back to
  // unchecked and reports that as one change.
  EXPECT_EQ(CountClassSignal(&box, [&] { box.SetAllowGrayed(false); }), 1);
  EXPECT_EQ(box.State(), CheckState::Unchecked);
  EXPECT_THROW(box.SetStateValue(3), RangeError);
  box.SetCaption(QStringLiteral("auf den Desktop"));
  EXPECT_EQ(box.text(), "auf den Desktop");
  // The box is unchecked at this point, so a click that got through would show as checked.
  box.SetReadOnly(true);
  box.click();
  EXPECT_FALSE(box.Checked());
}

TEST_F(EditorValuesTest, SpinEditBounds) {
  TkvSpinEdit spin(page_.get());
  spin.SetValue(-5000000);  // equal bounds: none
  EXPECT_EQ(spin.Value(), -5000000);
  spin.SetMinValue(0);
  spin.SetMaxValue(999);
  // With both bounds in place the old value of -5000000 has been raised to 0. Later, 1000 is cut
  // to 999 rather than refused.
  EXPECT_EQ(spin.Value(), 0);
  spin.SetValue(1000);
  EXPECT_EQ(spin.Value(), 999);
  spin.SetIncrement(5);
  spin.SetValue(10);
  // One step is one increment: 10 + 5 = 15.
  spin.stepBy(1);
  EXPECT_EQ(spin.Value(), 15);
  EXPECT_EQ(CountClassSignal(&spin, [&] { spin.SetValue(20); }), 1);
}

TEST_F(EditorValuesTest, CurrencyKeepsFourDecimalsAndShowsTwo) {
  TkvCurrencyEdit cur(page_.get());
  cur.SetValue(1234.5);
  EXPECT_EQ(cur.text(), QString::fromUtf8("1.234,50 \u20ac"));
  // Two decimals are the least shown, not a rounding: 1234.5 is filled up to "1.234,50", while
  // 0.1234 shows all four places.
  cur.SetValue(0.1234);
  EXPECT_DOUBLE_EQ(cur.Value(), 0.1234);
  EXPECT_EQ(cur.text(), QString::fromUtf8("0,1234 \u20ac"));
  cur.SetValue(-7);
  EXPECT_EQ(cur.text(), QString::fromUtf8("-7,00 \u20ac"));
  cur.SetMinValue(0);
  cur.SetMaxValue(100);
  cur.SetValue(150);
  EXPECT_DOUBLE_EQ(cur.Value(), 100);
  // Typed text in the locale's form.
  cur.findChild<QLineEdit*>()->setText(QString::fromUtf8("12,5 \u20ac"));
  // Makes the spin box parse the text of its inner line edit, with the comma as decimal sign and
  // the currency sign accepted.
  cur.interpretText();
  EXPECT_DOUBLE_EQ(cur.Value(), 12.5);
}

// Evaluate returns success and puts the result in v. Multiplication binds before addition (12 + 6
// = 18), a minus may follow an operator, and a comma counts as decimal sign.
TEST_F(EditorValuesTest, CalcEditReadsSums) {
  double v = 0;
  EXPECT_TRUE(TkvCalcEdit::Evaluate("12+3*2", v));
  EXPECT_DOUBLE_EQ(v, 18);
  EXPECT_TRUE(TkvCalcEdit::Evaluate("(1+2)*-3", v));
  EXPECT_DOUBLE_EQ(v, -9);
  EXPECT_TRUE(TkvCalcEdit::Evaluate("2,5*2", v));
  EXPECT_DOUBLE_EQ(v, 5);
  // Division by zero, letters and an unclosed bracket are reported by the return value, not by an
  // exception.
  EXPECT_FALSE(TkvCalcEdit::Evaluate("1/0", v));
  EXPECT_FALSE(TkvCalcEdit::Evaluate("abc", v));
  EXPECT_FALSE(TkvCalcEdit::Evaluate("(1", v));
}

TEST_F(EditorValuesTest, DateEditHoldsADateOrNone) {
  TkvDateEdit d(page_.get());
  EXPECT_FALSE(d.HasDate());
  EXPECT_EQ(d.Date(), kNoDate);
  // The whole part counts days and the fraction is the time of day, so 0.25 is 06:00. The text
  // shows the date alone.
  d.SetDate(EncodeDate(2023, 3, 15) + 0.25);
  EXPECT_DOUBLE_EQ(d.Date(), EncodeDate(2023, 3, 15) + 0.25);
  EXPECT_EQ(d.text(), "15.03.2023");
  // Switching the time off cuts the fraction already stored, which counts as a change. From then
  // on SetDate drops it too, as the 0.5 below shows.
  EXPECT_EQ(CountClassSignal(&d, [&] { d.SetSaveTime(false); }), 1);
  EXPECT_DOUBLE_EQ(d.Date(), EncodeDate(2023, 3, 15));
  d.SetDate(EncodeDate(2024, 2, 29) + 0.5);
  EXPECT_DOUBLE_EQ(d.Date(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(CountClassSignal(&d, [&] { d.Clear(); }), 1);
  // An empty field is told apart by kNoDate, which Date returns as long as HasDate is false.
  EXPECT_EQ(d.Date(), kNoDate);
  EXPECT_EQ(d.text().trimmed(), "");
  // The run-time dialog keeps only the button for today.
  d.SetDateButtons(btnToday);
  EXPECT_EQ(d.DateButtons(), static_cast<unsigned>(btnToday));
  d.SetDate(EncodeDate(2020, 1, 1));
  SendKey(&d, Qt::Key_Delete, QString());
  EXPECT_TRUE(d.HasDate()) << "no clear button";
}

TEST_F(EditorValuesTest, TimeEditKeepsTheTimeOfDay) {
  TkvTimeEdit t(page_.get());
  EXPECT_DOUBLE_EQ(t.Time(), 0.0);
  // The day part is thrown away: 0.75 of a day is 18 hours.
  t.SetTime(45000.75);
  EXPECT_DOUBLE_EQ(t.Time(), 0.75);
  EXPECT_EQ(t.text(), "18:00:00");
  t.SetTime(EncodeTime(7, 30, 15));
  EXPECT_EQ(t.text(), "07:30:15");
  // Times are fractions of a day, so 1e-9 allows for rounding of less than a thousandth of a
  // second.
  EXPECT_NEAR(t.Time(), EncodeTime(7, 30, 15), 1e-9);
}

TEST_F(EditorValuesTest, MemoLinesAndReturns) {
  TkvMemo m(page_.get());
  EXPECT_TRUE(m.Lines().isEmpty());
  m.SetText(QStringLiteral("a\nb\n"));
  // A final line break ends the last line instead of starting an empty one. Text keeps that break,
  // although Lines does not show it.
  EXPECT_EQ(m.Lines(), (QStringList{"a", "b"}));
  EXPECT_EQ(CountClassSignal(&m, [&] { m.SetText(QStringLiteral("a\nb\n")); }), 0);
  m.SetLines({"x", "", "y"});
  EXPECT_EQ(m.Text(), "x\n\ny");
  // Return has to append at the end here; elsewhere it would split a line.
  m.moveCursor(QTextCursor::End);
  SendKey(&m, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(m.Lines().size(), 3) << "the final line break adds no line";
  EXPECT_EQ(m.Text(), "x\n\ny\n");
  // With returns unwanted the key is sent again and the text must stay as it was.
  m.SetWantReturns(false);
  SendKey(&m, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(m.Text(), "x\n\ny\n");
  m.SetWordWrap(false);
  EXPECT_FALSE(m.WordWrap());
  m.SetReadOnly(true);
  EXPECT_TRUE(m.ReadOnly());
}

TEST_F(EditorValuesTest, TextEditPasswordAndSelection) {
  TkvTextEdit e(page_.get());
  e.SetEchoMode(TxEchoMode::eemPassword);
  EXPECT_EQ(e.echoMode(), QLineEdit::Password);
  e.SetPasswordChar(QLatin1Char('*'));
  EXPECT_EQ(e.PasswordChar(), QLatin1Char('*'));
  // Qt's own QLineEdit::Password has the number 2, yet here it is out of range: the numbers are
  // those of TxEchoMode.
  EXPECT_THROW(e.SetEchoModeValue(2), RangeError);
  e.SetEchoMode(TxEchoMode::eemNormal);
  e.SetText(QStringLiteral("Quellordner"));
  // Positions count from 0: start 2 and length 4 in "Quellordner" cover the characters 2 to 5,
  // "ello".
  e.SetSelStart(2);
  e.SetSelLength(4);
  EXPECT_EQ(e.SelStart(), 2);
  EXPECT_EQ(e.SelLength(), 4);
  EXPECT_EQ(e.selectedText(), "ello");
  e.SetReadOnly(true);
  EXPECT_EQ(CountClassSignal(&e, [&] { e.SetText(QStringLiteral("neu")); }), 1) << "read-only is for the user";
}

TEST_F(EditorValuesTest, ButtonEditReportsItsButtons) {
  TkvButtonEdit e(page_.get());
  EXPECT_EQ(e.ButtonCount(), 1);
  // AddButton returns the index of the new button. One is there from the start, so the second gets
  // 1, and 2 is out of range for ClickButton.
  EXPECT_EQ(e.AddButton(QStringLiteral("%")), 1);
  std::vector<int> clicked;
  QObject::connect(&e, &TkvButtonEdit::ButtonClick, [&](QWidget* sender, int index) {
    EXPECT_EQ(sender, &e);
    clicked.push_back(index);
  });
  e.ClickButton(0);
  e.ClickButton(1);
  EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
  EXPECT_THROW(e.ClickButton(2), RangeError);
}

TEST_F(EditorValuesTest, RadioGroupChoosesOneOrNone) {
  TkvRadioGroup g(page_.get());
  g.SetCaption(QStringLiteral("Kopiermodus"));
  g.AddItem(QStringLiteral("Kopieren"), 10);
  g.AddItem(QStringLiteral("Spiegeln"), 20);
  // Index -1 means that no item is chosen. Adding items does not choose one.
  EXPECT_EQ(g.ItemIndex(), -1);
  EXPECT_EQ(CountClassSignal(&g, [&] { g.SetItemIndex(1); }), 1);
  EXPECT_EQ(g.EditValue(), QVariant(20));
  // Moving the choice unchecks one button and checks another, but must be reported as a single
  // change.
  EXPECT_EQ(CountClassSignal(&g, [&] { g.SetItemIndex(0); }), 1);
  EXPECT_EQ(CountClassSignal(&g, [&] { g.SetItemIndex(-1); }), 1);
  EXPECT_EQ(g.ItemIndex(), -1);
  // Finds the item by its value: 20 belongs to the item at index 1.
  g.SetEditValue(20);
  EXPECT_EQ(g.ItemIndex(), 1);
  EXPECT_EQ(g.ItemCaption(1), "Spiegeln");
  EXPECT_THROW(g.SetItemIndex(2), RangeError);
  // -1 is valid as a choice but not as an item to read.
  EXPECT_THROW(g.ItemValue(-1), RangeError);
  EXPECT_EQ(g.Items(), (QStringList{"Kopieren", "Spiegeln"}));
}

TEST_F(EditorValuesTest, CheckListBoxBitMask) {
  TkvCheckListBox l(page_.get());
  l.SetItems({"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"});
  EXPECT_EQ(l.EditValue(), 0);
  // Bits 1 to 5 are Mo to Fr. Checking item 6 then adds the top bit, which gives 0b1111110.
  EXPECT_EQ(CountClassSignal(&l, [&] { l.SetEditValue(0b0111110); }), 1);
  EXPECT_TRUE(l.Checked(1));
  EXPECT_FALSE(l.Checked(0));
  EXPECT_EQ(CountClassSignal(&l, [&] { l.SetChecked(6, true); }), 1);
  EXPECT_EQ(l.EditValue(), 0b1111110);
  // As with the single check box, grayed is ignored until it is allowed.
  l.SetState(0, CheckState::Grayed);
  EXPECT_EQ(l.State(0), CheckState::Unchecked);
  l.SetAllowGrayed(true);
  l.SetState(0, CheckState::Grayed);
  EXPECT_EQ(l.State(0), CheckState::Grayed);
  EXPECT_EQ(l.EditValue(), 0b1111110) << "a grayed item is not checked";
  EXPECT_THROW(l.SetState(7, CheckState::Checked), RangeError);

  CheckList model = l.ToCheckList();
  EXPECT_EQ(model.Count(), 7);
  EXPECT_EQ(model.State(0), CheckState::Grayed);
  // The copy gets no items of its own, so FromCheckList has to bring both the items and their
  // checks.
  TkvCheckListBox copy(page_.get());
  copy.FromCheckList(model);
  EXPECT_EQ(copy.ToCheckList().Items, model.Items);
  EXPECT_EQ(copy.EditValue(), l.EditValue());
}

TEST_F(EditorValuesTest, KeyPressHandlerCanSwallowOrReplaceKeys) {
  TkvTextEdit e(page_.get());
  std::vector<QChar> seen;
  // The handler gets the character by reference: a null character swallows the key, another one
  // replaces it. So x vanishes, a arrives as b and c passes, which leaves "bc", while seen keeps
  // the characters as they were typed.
  e.OnKeyPress = [&](QWidget* sender, QChar& key) {
    EXPECT_EQ(sender, &e);
    seen.push_back(key);
    if (key == QLatin1Char('x')) key = QChar();
    if (key == QLatin1Char('a')) key = QLatin1Char('b');
  };
  SendKey(&e, Qt::Key_X, QStringLiteral("x"));
  SendKey(&e, Qt::Key_A, QStringLiteral("a"));
  SendKey(&e, Qt::Key_C, QStringLiteral("c"));
  SendKey(&e, Qt::Key_Left, QString());  // no character: no call
  EXPECT_EQ(e.Text(), "bc");
  EXPECT_EQ(seen, (std::vector<QChar>{QLatin1Char('x'), QLatin1Char('a'), QLatin1Char('c')}));

  // Composite editors report each key once, with the editor as sender.
  TkvSpinEdit spin(page_.get());
  int calls = 0;
  spin.OnKeyPress = [&](QWidget* sender, QChar& key) {
    EXPECT_EQ(sender, &spin);
    ++calls;
    if (key == QLatin1Char('\r')) key = QChar();
  };
  // A spin box contains a line edit that handles keys as well. Two keys must give two calls, even
  // though the handler swallows the first.
  SendKey(&spin, Qt::Key_Return, QStringLiteral("\r"));
  SendKey(&spin, Qt::Key_7, QStringLiteral("7"));
  EXPECT_EQ(calls, 2);
}

// Both "\r\n" and "\n" count as one break. Empty text has no lines, whereas a lone break makes one
// empty line.
TEST(MemoLines, TextToLines) {
  EXPECT_TRUE(TextToLines("").isEmpty());
  EXPECT_EQ(TextToLines("a"), (QStringList{"a"}));
  EXPECT_EQ(TextToLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
  EXPECT_EQ(TextToLines("\n"), (QStringList{""}));
  EXPECT_EQ(LinesToText({"a", "b"}), "a\nb");
}
