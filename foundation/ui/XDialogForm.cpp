/*
 * Builds a fixed-size Qt dialog from a finished layout and reads the user's input back. The
 * constructor creates the widgets and names each after its field; TakeValues finds them again by
 * that name, so the names must be unique and stay unchanged. Both directions choose the widget
 * class by the field's kind and index the value arrays by its slot, so a new kind needs a case in
 * both switches. Key presses on editors and buttons come through eventFilter, those that reach the
 * dialog itself through keyPressEvent, and both hand them to FormKey.
 */
#include "foundation/ui/XDialogForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "foundation/XDialog.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// CR LF as the label shows it.
QString LabelText(const std::string& s) { return Q(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The label font, or the default one when the name is no installed family.
QFont LabelFont(const QFont& base, const std::string& name, bool* failed = nullptr) {
  QFont font = base;
  if (name.empty()) return font;
  // Qt would quietly substitute another family, so the name is checked first. failed is only ever
  // set to true; the caller must start it at false.
  if (!QFontDatabase::hasFamily(Q(name))) {
    if (failed) *failed = true;
    return font;
  }
  font.setFamily(Q(name));
  return font;
}

QDate ToQDate(TDateTime dt) {
  const DateParts d = DecodeDate(dt);
  return QDate(d.year, d.month, d.day);
}
// An invalid date becomes today instead of reaching EncodeDate.
TDateTime FromQDate(const QDate& d) { return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : Today(); }
QTime ToQTime(TDateTime dt) {
  const TimeParts t = DecodeTime(dt);
  return QTime(t.hour, t.minute, t.second);
}
TDateTime FromQTime(const QTime& t) { return EncodeTime(t.hour(), t.minute(), t.second()); }

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

XLabelSize MeasureXDialogText(const std::string& text, const std::string& font) {
  // The base here is the application font, while AddLabel starts from the dialog's font; the
  // measured size fits the label only while the two agree.
  const QFontMetrics fm(LabelFont(QGuiApplication::font(), font));
  // Without a word-wrap flag lines break only at line feeds, so the large rectangle is just room
  // to measure in.
  const QRect r = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::TextExpandTabs, LabelText(text));
  return {r.width(), r.height()};
}

// The layout is copied because TakeValues and FormKey need it later; values is read only during
// construction.
XDialogWindow::XDialogWindow(const XDialogLayout& form, const XDialogValues& values, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      form_(form) {
  setWindowTitle(Q(form.title));
  AddLabel(form.intro);
  // Qt's tab order follows creation, so the focus walks the editors in layout order and reaches
  // the buttons last.
  for (const XDialogField& f : form.fields) {
    if (f.kind == 'L') AddLabel(f);
    else AddEditor(f, values);
  }
  auto button = [this](const char* name, const char* caption, const char* colour, int left) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // A QDialog would otherwise let Enter click a button by itself; here FormKey alone decides
    // what Enter does.
    b->setAutoDefault(false);
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; }").arg(QLatin1String(colour)));
    b->setGeometry(left, form_.buttonTop, kXButtonWidth, kXButtonHeight);
    b->installEventFilter(this);
    return b;
  };
  QPushButton* ok = button("xOK", "&OK", "#00ff00", 50);
  QPushButton* cancel = button("xCancel", "&Abbrechen", "#ffff00", form.width - 50 - kXButtonWidth);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(form.width, form.height);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect a = screen->availableGeometry();
    // Centred in the usable area, whose origin need not be 0: with x 0, width 1920 and a form 400
    // wide, the left edge is 760.
    move(a.x() + (a.width() - form.width) / 2, a.y() + (a.height() - form.height) / 2);
  }
}

void XDialogWindow::AddLabel(const XDialogField& f) {
  auto* label = new QLabel(LabelText(f.caption), this);
  label->setObjectName(Q(f.name));
  bool failed = false;
  label->setFont(LabelFont(font(), f.font, &failed));
  if (failed) XDialogFontError(f.slot, f.font, "Schriftart nicht vorhanden");
  label->setGeometry(f.left, f.top, std::max(f.width, 1), std::max(f.height, 1));
  // The layout's size is only provisional: the label takes the size its text needs, so a long text
  // is not cut off.
  label->adjustSize();
  label->move(f.left, f.top);
}

void XDialogWindow::AddEditor(const XDialogField& f, const XDialogValues& v) {
  const int s = f.slot;
  QWidget* editor = nullptr;
  switch (f.kind) {
    case 'S': {
      auto* e = new QLineEdit(Q(v.texts[s]), this);
      e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      editor = e;
      break;
    }
    case 'M': {
      auto* e = new QPlainTextEdit(Q(v.memos[s]), this);
      e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      editor = e;
      break;
    }
    case 'I': {
      auto* e = new QSpinBox(this);
      // The range must be set before the value: a spin box starts with 0 to 99 and would clamp 500
      // to 99. A start value outside the field's own limits is clamped too, and TakeValues then
      // returns the clamped one.
      e->setRange(f.hasMin ? static_cast<int>(f.minValue) : INT_MIN, f.hasMax ? static_cast<int>(f.maxValue) : INT_MAX);
      e->setValue(v.integers[s]);
      e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      editor = e;
      break;
    }
    case 'C': {
      auto* e = new QDoubleSpinBox(this);
      // Fixes the decimal comma whatever the system locale is: 12.5 shows as 12,50.
      e->setLocale(QLocale(QLocale::German, QLocale::Germany));
      e->setDecimals(2);
      e->setRange(f.hasMin ? f.minValue : -1e12, f.hasMax ? f.maxValue : 1e12);
      e->setValue(CurrToDouble(v.amounts[s]));
      e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      editor = e;
      break;
    }
    case 'D': {
      auto* e = new QDateEdit(ToQDate(v.dates[s]), this);
      e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
      e->setCalendarPopup(true);
      e->setAlignment(Qt::AlignCenter);
      editor = e;
      break;
    }
    case 'Z': {
      auto* e = new QTimeEdit(ToQTime(v.times[s]), this);
      e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      e->setAlignment(Qt::AlignCenter);
      editor = e;
      break;
    }
    case 'B': {
      auto* e = new QCheckBox(Q(f.boxText), this);
      e->setChecked(v.booleans[s]);
      editor = e;
      break;
    }
    // An unknown kind gets neither editor nor caption; TakeValues then finds no widget and leaves
    // its slot alone.
    default: return;
  }
  editor->setObjectName(Q(f.name));
  // A date needs a little more than the half row in most fonts; it takes what it needs
  // rather than show a cut-off year.
  const int width = f.kind == 'D' ? std::max(f.width, editor->minimumSizeHint().width()) : f.width;
  editor->setGeometry(f.left, f.top, width, f.height);
  editor->installEventFilter(this);
  // The caption stands left of its editor, 4 pixels away, centred on it.
  auto* caption = new QLabel(Q(f.caption), this);
  // The suffix keeps the caption from being found under the editor's name.
  caption->setObjectName(Q(f.name) + QStringLiteral("Label"));
  caption->adjustSize();
  // With left 120, top 100, height 24 and a caption of 50 x 16 this gives x 66 and y 104.
  caption->move(f.left - 4 - caption->width(), f.top + (f.height - caption->height()) / 2);
  caption->setBuddy(editor);
}

void XDialogWindow::TakeValues(XDialogValues& v) const {
  for (const XDialogField& f : form_.fields) {
    // Direct children only, so that the inner widgets of spin boxes and date editors are not
    // searched.
    const QWidget* w = findChild<QWidget*>(Q(f.name), Qt::FindDirectChildrenOnly);
    if (!w || f.kind == 'L') continue;
    const int s = f.slot;
    switch (f.kind) {
      // The unchecked casts rely on AddEditor having created exactly this class for the same kind.
      case 'S': v.texts[s] = static_cast<const QLineEdit*>(w)->text().toStdString(); break;
      // Line breaks come back as a single LF, even where the start text had CR LF.
      case 'M': v.memos[s] = static_cast<const QPlainTextEdit*>(w)->toPlainText().toStdString(); break;
      case 'I': v.integers[s] = static_cast<const QSpinBox*>(w)->value(); break;
      case 'C': v.amounts[s] = DoubleToCurr(static_cast<const QDoubleSpinBox*>(w)->value()); break;
      case 'D': v.dates[s] = FromQDate(static_cast<const QDateEdit*>(w)->date()); break;
      case 'Z': v.times[s] = FromQTime(static_cast<const QTimeEdit*>(w)->time()); break;
      case 'B': v.booleans[s] = static_cast<const QCheckBox*>(w)->isChecked(); break;
      default: break;
    }
  }
}

bool XDialogWindow::FormKey(QWidget* target, int key) {
  try {
    if (IsEnter(key)) {
      if (form_.fieldCount >= 2) {
        // Posted, so the Tab is handled after the current key press has ended; the event queue
        // owns and deletes the event. It passes eventFilter again, but FormKey does not use Tab,
        // so Qt moves the focus.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
      } else {
        accept();
      }
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  } catch (const std::exception& e) {
    // Exceptions must not escape into Qt's event loop, so the error is reported and the key counts
    // as used.
    XDialogKeyError(e.what());
    return true;
  }
  return false;
}

bool XDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // True swallows Escape here; passed on, it could climb to the dialog's keyPressEvent and cancel
  // the form.
  if (qobject_cast<QPlainTextEdit*>(watched)) {
    // The memo's own keys: Enter makes a new line, Escape closes nothing.
    return key == Qt::Key_Escape;
  }
  auto* w = qobject_cast<QWidget*>(watched);
  return (w && FormKey(w, key)) || QDialog::eventFilter(watched, event);
}

void XDialogWindow::keyPressEvent(QKeyEvent* event) {
  if (!FormKey(this, event->key())) QDialog::keyPressEvent(event);
}

}  // namespace kv
