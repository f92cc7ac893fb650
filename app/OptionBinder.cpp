#include "app/OptionBinder.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QListView>
#include <QPalette>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "app/FieldHints.h"
#include "app/LayoutCaptions.h"
#include "controls/kvlbledt.h"
#include "foundation/MessageBoxes.h"
#include "jobs/state/PageDisplay.h"
#include "jobs/window/PageRules.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// The login passwords that the label "[Passwort]" shows or masks together.
constexpr const char* kLoginPasswords[] = {"XAMP", "XAQP", "XAZP", "XAVP", "XAAP",
                                           "XAPP", "JAQP", "JAZP", "JAVP", "JAAP"};

// A check box whose grayed state only the program sets (the rate unit cycles through
// it; a click goes between checked and unchecked).
class ProgramGrayedCheckBox : public TkvCheckBox {
 public:
  using TkvCheckBox::TkvCheckBox;

 protected:
  void nextCheckState() override {
    if (ReadOnly()) return;
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
};

// A week or month list shows its items in one row.
bool OneRowList(const OptionSpec& entry) { return entry.items.size() == 7 || entry.items.size() == 12; }

StringList ToStringList(const QStringList& lines) {
  StringList out;
  for (const QString& l : lines) out.Add(S(l));
  return out;
}

QStringList ToQStringList(const StringList& lines) {
  QStringList out;
  for (const std::string& l : lines) out << Q(l);
  return out;
}

}  // namespace

OptionBinder::OptionBinder(OptionModel& model, QObject* parent) : QObject(parent), model_(model) {
  subscription_ = model_.SubscribeAll([this](Option& o) { Changed(o); });
}

namespace {
bool RunDisplayField(const Option& o) {
  return o.Name() == "AktPfad" || o.Name() == "AktDatei" || o.Name() == "AktZiel";
}
}  // namespace

void OptionBinder::Changed(Option& o) {
  if (!RunDisplayField(o)) {
    ToEditor(o);
    return;
  }
  if (std::find(deferred_.begin(), deferred_.end(), &o) == deferred_.end()) deferred_.push_back(&o);
  if (flushQueued_) return;
  flushQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { FlushDeferred(); }, Qt::QueuedConnection);
}

void OptionBinder::FlushDeferred() {
  flushQueued_ = false;
  std::vector<Option*> pending;
  pending.swap(deferred_);
  for (Option* o : pending) ToEditor(*o);
}

OptionBinder::~OptionBinder() {
  model_.UnsubscribeAll(subscription_);
  for (auto& [o, b] : bindings_) const_cast<Option*>(o)->UnsubscribeAppearance(b.appearance);
}

std::string OptionBinder::ShownCaption(const Option& o) {
  if (std::string fixed = CaptionOverride(o.Name()); !fixed.empty()) return fixed;
  return o.Caption().empty() ? LayoutCaption(o.Name()) : o.Caption();
}

std::string OptionBinder::ShownHint(const Option& o) {
  const OptionSpec& entry = o.Spec();
  // The catalogue's switch token, where the window knows the whole hint it begins.
  if (const std::string full = FieldHint(o.Name());
      !entry.hintToken.empty() && o.Hint() == entry.hintToken && full.rfind(entry.hintToken + " ", 0) == 0)
    return full;
  if (!o.Hint().empty()) return o.Hint();
  std::string hint = FieldHint(o.Name());
  if (hint.empty()) hint = entry.hintToken;
  if (!entry.grayedMeaning.empty()) hint += (hint.empty() ? "" : "\n") + entry.grayedMeaning;
  return hint;
}

QWidget* OptionBinder::CreateEditor(Option& o, QWidget* parent) {
  const OptionSpec& entry = o.Spec();
  const auto [w, e] = MakeEditor(o, parent);
  if (!w) return nullptr;
  e->SetName(Q(o.Name()));
  e->SetTag(o.Tag());
  if (auto* line = dynamic_cast<LineEditorBase*>(w); line && o.IsPassword()) {
    line->SetEchoMode(TxEchoMode::eemPassword);
    if (entry.passwordChar) line->SetPasswordChar(QChar(entry.passwordChar));
  }
  w->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(w, &QWidget::customContextMenuRequested, this, [this, opt = &o] {
    if (OnContextPopup) OnContextPopup(*opt);
  });
  Bind(o, w, e);
  ToEditor(o);
  ApplyAppearance(o);
  return w;
}

OptionBinder::Made OptionBinder::MakeEditor(Option& o, QWidget* parent) {
  const OptionSpec& entry = o.Spec();
  switch (o.Kind()) {
    case OptionKind::CheckBox:
      return MakeCheckBox(o, parent);
    case OptionKind::ButtonEdit: {
      auto* edit = new TkvButtonEdit(parent);
      connect(edit, &TkvButtonEdit::ButtonClick, this, [this, opt = &o](QWidget*, int index) {
        if (OnButtonClick) OnButtonClick(*opt, index);
      });
      return {edit, edit};
    }
    case OptionKind::TextEdit: {
      auto* edit = new TkvTextEdit(parent);
      // The display fields (current folder and file) are written by the run only.
      if (!entry.stored() && o.Tag() < 0) edit->SetReadOnly(true);
      return {edit, edit};
    }
    case OptionKind::SpinEdit:
      return MakeSpinEdit(entry, parent);
    case OptionKind::TimeEdit: {
      auto* time = new TkvTimeEdit(parent);
      connect(time, &QAbstractSpinBox::editingFinished, this, [this, opt = &o] { ToEditor(*opt); });
      time->setFocusPolicy(Qt::StrongFocus);
      time->installEventFilter(this);
      return {time, time};
    }
    case OptionKind::DateEdit: {
      auto* date = new TkvDateEdit(parent);
      connect(date, &QAbstractSpinBox::editingFinished, this, [this, opt = &o] { ToEditor(*opt); });
      // The box comes once the focus has moved on: not in the middle of the change. Then
      // the focus goes back to the field, where the date is to be mended.
      connect(date, &TkvDateEdit::Refused, this, [this, date](const QString& message) {
        QTimer::singleShot(0, this, [text = message.toStdString(), field = QPointer<TkvDateEdit>(date)] {
          (void)MsgError(text);
          if (!field || !field->isVisible()) return;
          // The box had the keyboard: its window gets it back, not only a focus to come.
          field->activateWindow();
          field->setFocus(Qt::OtherFocusReason);
        });
      });
      date->setFocusPolicy(Qt::StrongFocus);
      date->installEventFilter(this);
      return {date, date};
    }
    case OptionKind::CheckList:
      return MakeCheckList(entry, parent);
    case OptionKind::RadioGroup: {
      auto* group = new TkvRadioGroup(parent);
      QStringList items;
      for (const std::string& item : entry.items) items << Q(item);
      group->SetItems(items);
      group->SetColumns(2);
      group->SetCaption(Q(o.Caption()));
      return {group, group};
    }
    case OptionKind::Memo: {
      auto* memo = new TkvMemo(parent);
      memo->setFixedHeight(110);
      return {memo, memo};
    }
    case OptionKind::JobList:
      break;
  }
  return {};
}

OptionBinder::Made OptionBinder::MakeCheckBox(Option& o, QWidget* parent) {
  const OptionSpec& entry = o.Spec();
  TkvCheckBox* box = entry.allowGrayed || !entry.threeState ? new TkvCheckBox(parent)
                                                         : new ProgramGrayedCheckBox(parent);
  box->SetAllowGrayed(entry.allowGrayed || entry.threeState);
  // The grouping box steps its mode on a click (OptGrpPfadClick); the click must not
  // toggle it by itself.
  if (o.Name() == "OptGrpPfad") box->SetReadOnly(true);
  box->OnKeyPress = [this, opt = &o](QWidget*, QChar& key) {
    if (key.unicode() < 128 && CheckboxKeyPress(*opt, static_cast<char>(key.unicode()))) key = QChar();
  };
  connect(box, &QAbstractButton::clicked, this, [this, opt = &o] {
    if (OnClick) OnClick(*opt);
  });
  box->installEventFilter(this);
  return {box, box};
}

OptionBinder::Made OptionBinder::MakeSpinEdit(const OptionSpec& entry, QWidget* parent) {
  auto* spin = new TkvSpinEdit(parent);
  const bool limits = entry.minValue != 0 || entry.maxValue != 0;
  if (limits) {
    const auto lo = static_cast<int>(std::clamp<long long>(entry.minValue, INT_MIN, INT_MAX));
    const auto hi = entry.maxValue > entry.minValue
                        ? static_cast<int>(std::clamp<long long>(entry.maxValue, INT_MIN, INT_MAX))
                        : INT_MAX;
    spin->SetMinValue(lo);
    spin->SetMaxValue(hi);
  } else if (!entry.negativeAllowed) {
    // Minutes, seconds, sizes and counts: nothing below 0.
    spin->SetMinValue(0);
    spin->SetMaxValue(INT_MAX);
  }
  // The wheel does not take the focus (see eventFilter).
  spin->setFocusPolicy(Qt::StrongFocus);
  spin->installEventFilter(this);
  spin->SetIncrement(static_cast<int>(entry.increment > 0 ? entry.increment : 1));
  return {spin, spin};
}

OptionBinder::Made OptionBinder::MakeCheckList(const OptionSpec& entry, QWidget* parent) {
  auto* list = new TkvCheckListBox(parent);
  QStringList items;
  for (const std::string& item : entry.items) items << Q(item);
  list->SetItems(items);
  const int row = QFontMetrics(list->font()).height() + 8;
  if (OneRowList(entry)) {
    // The days or months side by side, wrapped into as few rows as the width takes.
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A week fits one row in a page column; the twelve months take two.
    list->setFixedHeight(row * (entry.items.size() == 7 ? 1 : 2) + 6);
  } else {
    list->setFixedHeight(row * std::max<int>(1, static_cast<int>(entry.items.size())) + 6);
  }
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->installEventFilter(this);
  return {list, list};
}

void OptionBinder::Bind(Option& o, QWidget* w, LabelledEditor* e) {
  Binding& b = bindings_[&o];
  b.widget = w;
  b.editor = e;
  b.appearance = o.SubscribeAppearance([this](Option& opt) { ApplyAppearance(opt); });
  byWidget_[w] = &o;
  connect(e->Notifier(), &EditorNotifier::Changed, this, [this, opt = &o](QWidget*) {
    if (!filling_) FromEditor(*opt);
  });
  connect(w, &QObject::destroyed, this, [this, w] { byWidget_.erase(w); });
}

const OptionBinder::Binding* OptionBinder::Find(const Option& o) const {
  auto it = bindings_.find(&o);
  if (it == bindings_.end() || !it->second.widget) return nullptr;
  return &it->second;
}

void OptionBinder::FromEditor(Option& o) {
  const Binding* b = Find(o);
  if (!b) return;
  QWidget* w = b->widget;
  if (auto* box = qobject_cast<TkvCheckBox*>(w)) {
    o.SetState(box->State());
  } else if (auto* line = dynamic_cast<LineEditorBase*>(w)) {
    if (o.IsTextEdit()) o.SetText(S(line->Text()));
  } else if (auto* spin = qobject_cast<TkvSpinEdit*>(w)) {
    o.SetValue(spin->Value());
  } else if (auto* time = qobject_cast<TkvTimeEdit*>(w)) {
    o.SetTime(time->Time());
  } else if (auto* date = qobject_cast<TkvDateEdit*>(w)) {
    o.SetDate(date->Date());
  } else if (auto* list = qobject_cast<TkvCheckListBox*>(w)) {
    o.SetEditValue(static_cast<std::uint32_t>(list->EditValue()));
  } else if (auto* group = qobject_cast<TkvRadioGroup*>(w)) {
    o.SetItemIndex(group->ItemIndex());
  } else if (auto* memo = qobject_cast<TkvMemo*>(w)) {
    o.SetLines(ToStringList(memo->Lines()));
  }
  // The model may have refused or corrected the value (a grayed state it does not
  // allow, a rule that set it back): the editor shows what the option holds. A date or
  // time being typed shows it once the typing is done (editingFinished): written back
  // in the middle, it would move the cursor out of the section being typed.
  if (!(qobject_cast<QDateTimeEdit*>(w) && w->hasFocus())) ToEditor(o);
  if (OnUserEdit) OnUserEdit(o);
}

void OptionBinder::ToEditor(Option& o) {
  const Binding* b = Find(o);
  if (!b) return;
  QWidget* w = b->widget;
  const bool wasFilling = filling_;
  filling_ = true;
  if (auto* box = qobject_cast<TkvCheckBox*>(w)) {
    if (box->State() != o.State()) box->SetState(o.State());
  } else if (auto* line = dynamic_cast<LineEditorBase*>(w)) {
    const QString text = Q(o.Text());
    if (line->Text() != text) line->SetText(text);
  } else if (auto* spin = qobject_cast<TkvSpinEdit*>(w)) {
    const int v = static_cast<int>(std::clamp<long long>(o.Value(), INT_MIN, INT_MAX));
    if (spin->Value() != v) spin->SetValue(v);
  } else if (auto* time = qobject_cast<TkvTimeEdit*>(w)) {
    if (time->Time() != o.Time()) time->SetTime(o.Time());
  } else if (auto* date = qobject_cast<TkvDateEdit*>(w)) {
    if (date->Date() != o.Date()) date->SetDate(o.Date());
  } else if (auto* list = qobject_cast<TkvCheckListBox*>(w)) {
    if (list->EditValue() != static_cast<qint64>(o.EditValue())) list->SetEditValue(o.EditValue());
  } else if (auto* group = qobject_cast<TkvRadioGroup*>(w)) {
    const int i = o.ItemIndex() < group->Count() ? o.ItemIndex() : -1;
    if (group->ItemIndex() != i) group->SetItemIndex(i);
  } else if (auto* memo = qobject_cast<TkvMemo*>(w)) {
    memo->SetLines(ToQStringList(o.Lines()));
  }
  filling_ = wasFilling;
}

void OptionBinder::ApplyAppearance(Option& o) {
  const Binding* b = Find(o);
  if (!b) return;
  QWidget* w = b->widget;
  SetEditorEnabled(w, o.Enabled());
  const QString caption = Q(ShownCaption(o));
  if (b->role == CaptionRole::Hidden) {
    const QString hint = Q(ShownHint(o));
    b->editor->SetHint(hint.isEmpty() ? caption : caption + QLatin1Char('\n') + hint);
  } else {
    b->editor->SetHint(Q(ShownHint(o)));
  }
  if (auto* box = qobject_cast<TkvCheckBox*>(w)) {
    const QString shown = b->role == CaptionRole::Hidden ? QString() : caption;
    if (box->Caption() != shown) box->SetCaption(shown);
    QFont f = box->font();
    f.setBold(o.Style() == Option::CaptionStyle::Bold || b->role == CaptionRole::GroupTitle);
    f.setItalic(o.Style() == Option::CaptionStyle::Italic);
    box->setFont(f);
  } else if (auto* group = qobject_cast<TkvRadioGroup*>(w)) {
    group->SetCaption(caption);
  } else {
    const QString shown = b->role == CaptionRole::Hidden ? QString() : caption;
    if (b->editor->LabelCaption() != shown) b->editor->SetLabelCaption(shown);
  }
}

void OptionBinder::SetCaptionRole(const std::string& name, CaptionRole role) {
  Option* o = model_.Find(name);
  if (!o) return;
  auto it = bindings_.find(o);
  if (it == bindings_.end()) return;
  it->second.role = role;
  ApplyAppearance(*o);
}

CaptionRole OptionBinder::CaptionRoleOf(const std::string& name) const {
  const Option* o = model_.Find(name);
  const Binding* b = o ? Find(*o) : nullptr;
  return b ? b->role : CaptionRole::Normal;
}

QWidget* OptionBinder::Editor(const std::string& name) const {
  const Option* o = model_.Find(name);
  if (!o) return nullptr;
  const Binding* b = Find(*o);
  return b ? b->widget.data() : nullptr;
}

LabelledEditor* OptionBinder::Labelled(const std::string& name) const {
  const Option* o = model_.Find(name);
  if (!o) return nullptr;
  const Binding* b = Find(*o);
  return b ? b->editor : nullptr;
}

Option* OptionBinder::OptionOf(QWidget* widget) const {
  LabelledEditor* e = FindLabelledEditor(widget);
  if (!e) return nullptr;
  auto it = byWidget_.find(e->Widget());
  return it == byWidget_.end() ? nullptr : it->second;
}

void OptionBinder::RefreshAll() {
  for (auto& [o, b] : bindings_) {
    if (!b.widget) continue;
    ToEditor(*const_cast<Option*>(o));
    ApplyAppearance(*const_cast<Option*>(o));
  }
}

void OptionBinder::RefreshEnabled() {
  for (auto& [o, b] : bindings_)
    if (b.widget) SetEditorEnabled(b.widget, o->Enabled());
}

void OptionBinder::SetEditorEnabled(QWidget* w, bool enabled) {
  QWidget* window = w->window();
  QWidget* focus = window->focusWidget();
  const auto holds = [w](QWidget* f) { return f && (f == w || w->isAncestorOf(f)); };
  if (!enabled && w->isEnabled() && holds(focus)) {
    // Qt hands the focus of a disabled editor to the next enabled widget, and the page's
    // scroll area scrolls to it: a run (which locks the pages) would leave the page
    // somewhere else. The focus waits on the scroll area instead, which does not scroll.
    QWidget* place = w->parentWidget();
    while (place && !qobject_cast<QAbstractScrollArea*>(place)) place = place->parentWidget();
    if (!place) place = window;
    place->setFocus(Qt::OtherFocusReason);
    parkedFocus_ = focus;
    parkedAt_ = place;
  }
  w->setEnabled(enabled);
  // Unlocked again, and the focus is still where it waited: it goes back to the editor.
  if (enabled && holds(parkedFocus_)) {
    if (parkedAt_ && window->focusWidget() == parkedAt_) parkedFocus_->setFocus(Qt::OtherFocusReason);
    parkedFocus_ = nullptr;
    parkedAt_ = nullptr;
  }
}

void OptionBinder::SetPasswordsShown(bool shown) {
  for (const char* name : kLoginPasswords)
    if (auto* line = dynamic_cast<LineEditorBase*>(Labelled(name)))
      line->SetEchoMode(shown ? TxEchoMode::eemNormal : TxEchoMode::eemPassword);
}

bool OptionBinder::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over a number, date or time editor that has no focus scrolls the page: a
  // user scrolling through a page must not change the values under the pointer.
  if (event->type() == QEvent::Wheel) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
    if (spin && !spin->hasFocus()) {
      for (QWidget* p = spin->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
          QCoreApplication::sendEvent(area->viewport(), event);
          break;
        }
      return true;
    }
  }
  // A check box or check list shows that it has the focus in the focus colour.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      const bool in = event->type() == QEvent::FocusIn;
      QWidget* face = qobject_cast<QAbstractScrollArea*>(w) ? static_cast<QAbstractScrollArea*>(w)->viewport() : w;
      if (in) {
        QPalette p = face->palette();
        p.setColor(QPalette::Window, QColor(kFocusColor.r, kFocusColor.g, kFocusColor.b));
        p.setColor(QPalette::Base, QColor(kFocusColor.r, kFocusColor.g, kFocusColor.b));
        face->setPalette(p);
        face->setAutoFillBackground(true);
      } else {
        face->setPalette(QPalette());
        face->setAutoFillBackground(qobject_cast<QAbstractScrollArea*>(w) != nullptr);
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kv
