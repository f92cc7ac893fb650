#include "app/OptionBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <climits>
#include <cmath>

#include "platform/DateTime.h"

namespace kv {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

// Date-time values as days since 30.12.1899.
const QDate kBaseDate(1899, 12, 30);
QDate ToQDate(TDateTime d) { return kBaseDate.addDays(static_cast<qint64>(std::floor(d))); }
TDateTime FromQDate(const QDate& d) { return static_cast<TDateTime>(kBaseDate.daysTo(d)); }
QTime ToQTime(TDateTime t) {
  const double frac = t - std::floor(t);
  return QTime(0, 0).addMSecs(static_cast<int>(std::llround(frac * 86400000.0)) % 86400000);
}
TDateTime FromQTime(const QTime& t) { return QTime(0, 0).msecsTo(t) / 86400000.0; }

Qt::CheckState ToQt(CheckState s) {
  switch (s) {
    case CheckState::Checked: return Qt::Checked;
    case CheckState::Grayed: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
  }
}
CheckState FromQt(int s) {
  if (s == Qt::Checked) return CheckState::Checked;
  if (s == Qt::PartiallyChecked) return CheckState::Grayed;
  return CheckState::Unchecked;
}

}  // namespace

OptionBinder::OptionBinder(OptionModel& model, QObject* parent) : QObject(parent), model_(model) {
  subscription_ = model_.SubscribeAll([this](Option& o) { ToEditor(o); });
}

OptionBinder::~OptionBinder() { model_.UnsubscribeAll(subscription_); }

QWidget* OptionBinder::CreateEditor(Option& o, QWidget* parent) {
  QWidget* w = nullptr;
  const OptionSpec& spec = o.Spec();
  switch (o.Kind()) {
    case OptionKind::CheckBox: {
      auto* box = new QCheckBox(Q(o.Caption().empty() ? o.Name() : o.Caption()), parent);
      box->setTristate(o.AllowGrayed());
      w = box;
      break;
    }
    case OptionKind::ButtonEdit:
    case OptionKind::TextEdit: {
      auto* edit = new QLineEdit(parent);
      if (o.IsPassword()) edit->setEchoMode(QLineEdit::Password);
      w = edit;
      break;
    }
    case OptionKind::SpinEdit: {
      auto* spin = new QSpinBox(parent);
      const bool limits = spec.minValue != 0 || spec.maxValue != 0;
      spin->setRange(limits ? static_cast<int>(std::max<long long>(spec.minValue, INT_MIN)) : INT_MIN,
                     limits && spec.maxValue > spec.minValue ? static_cast<int>(std::min<long long>(spec.maxValue, INT_MAX))
                                                             : INT_MAX);
      spin->setSingleStep(static_cast<int>(spec.increment > 0 ? spec.increment : 1));
      w = spin;
      break;
    }
    case OptionKind::TimeEdit: {
      auto* time = new QTimeEdit(parent);
      time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      w = time;
      break;
    }
    case OptionKind::DateEdit: {
      auto* date = new QDateEdit(parent);
      date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
      date->setCalendarPopup(true);
      // The lowest date stands for "no date".
      date->setMinimumDate(QDate(1752, 9, 14));
      date->setSpecialValueText(QStringLiteral(" "));
      w = date;
      break;
    }
    case OptionKind::CheckList: {
      auto* list = new QListWidget(parent);
      for (const std::string& item : spec.items) {
        auto* it = new QListWidgetItem(Q(item), list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
      }
      list->setMaximumHeight(120);
      w = list;
      break;
    }
    case OptionKind::RadioGroup: {
      auto* combo = new QComboBox(parent);
      for (const std::string& item : spec.items) combo->addItem(Q(item));
      w = combo;
      break;
    }
    case OptionKind::Memo: {
      auto* memo = new QPlainTextEdit(parent);
      memo->setMaximumHeight(140);
      w = memo;
      break;
    }
    case OptionKind::JobList:
      return nullptr;
  }
  w->setObjectName(Q(o.Name()));
  const std::string tip = o.Hint().empty() ? spec.hintToken : o.Hint();
  w->setToolTip(Q(tip.empty() ? o.Name() : tip + " (" + o.Name() + ")"));
  Bind(o, w);
  ToEditor(o);
  return w;
}

void OptionBinder::Bind(Option& o, QWidget* w) {
  editors_[&o] = w;
  Option* opt = &o;
  auto guard = [this] { return !filling_; };
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    connect(box, &QCheckBox::stateChanged, this, [=](int s) { if (guard()) opt->SetState(FromQt(s)); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    connect(edit, &QLineEdit::textEdited, this, [=](const QString& t) { if (guard()) opt->SetText(S(t)); });
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    connect(spin, &QSpinBox::valueChanged, this, [=](int v) { if (guard()) opt->SetValue(v); });
  } else if (auto* time = qobject_cast<QTimeEdit*>(w)) {
    connect(time, &QTimeEdit::timeChanged, this, [=](const QTime& t) { if (guard()) opt->SetTime(FromQTime(t)); });
  } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
    connect(date, &QDateEdit::dateChanged, this, [=](const QDate& d) {
      if (guard()) opt->SetDate(d == date->minimumDate() ? kNoDate : FromQDate(d));
    });
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    connect(list, &QListWidget::itemChanged, this, [=](QListWidgetItem* it) {
      if (guard()) opt->SetItemChecked(list->row(it), it->checkState() == Qt::Checked);
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    connect(combo, &QComboBox::currentIndexChanged, this, [=](int i) { if (guard()) opt->SetItemIndex(i); });
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    connect(memo, &QPlainTextEdit::textChanged, this, [=] {
      if (!guard()) return;
      StringList lines;
      for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) lines.Add(S(line));
      if (!memo->toPlainText().isEmpty() || !opt->Lines().Empty()) opt->SetLines(lines);
    });
  }
}

void OptionBinder::ToEditor(Option& o) {
  auto found = editors_.find(&o);
  if (found == editors_.end() || !found->second) return;
  QWidget* w = found->second;
  const bool wasFilling = filling_;
  filling_ = true;
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    box->setCheckState(ToQt(o.State()));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (S(edit->text()) != o.Text()) edit->setText(Q(o.Text()));
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    spin->setValue(static_cast<int>(std::clamp<long long>(o.Value(), INT_MIN, INT_MAX)));
  } else if (auto* time = qobject_cast<QTimeEdit*>(w)) {
    time->setTime(ToQTime(o.Time()));
  } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
    date->setDate(o.HasDate() ? ToQDate(o.Date()) : date->minimumDate());
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(o.ItemChecked(i) ? Qt::Checked : Qt::Unchecked);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(o.ItemIndex());
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    QStringList lines;
    for (int i = 0; i < o.Lines().Count(); ++i) lines << Q(o.Lines()[i]);
    const QString text = lines.join(QLatin1Char('\n'));
    if (memo->toPlainText() != text) memo->setPlainText(text);
  }
  w->setEnabled(o.Enabled());
  filling_ = wasFilling;
}

QWidget* OptionBinder::Editor(const std::string& name) const {
  const Option* o = model_.Find(name);
  if (!o) return nullptr;
  auto found = editors_.find(o);
  return found == editors_.end() ? nullptr : found->second.data();
}

void OptionBinder::RefreshAll() {
  for (auto& [o, w] : editors_)
    if (w) ToEditor(*const_cast<Option*>(o));
}

void OptionBinder::RefreshEnabled() {
  for (auto& [o, w] : editors_)
    if (w) w->setEnabled(o->Enabled());
}

}  // namespace kv
