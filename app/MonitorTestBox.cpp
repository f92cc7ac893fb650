/*
 * Builds the group box for trying out a folder monitor by hand and mirrors what the automatic mode
 * records about it. The box keeps no event data of its own: button clicks go to the mode, and
 * Refresh copies the mode's memo text, last event file and last event time into the controls.
 * Events that arrive without a click show up only when Refresh is called again.
 */
#include "app/MonitorTestBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/FormRowLayout.h"
#include "controls/kvlbledt.h"
#include "jobs/auto/AutoMode.h"
#include "foundation/ui/QtText.h"

namespace kv {

MonitorTestBox::MonitorTestBox(AutoMode& mode, QWidget* parent)
    : QGroupBox(QStringLiteral(" Testinfo "), parent), mode_(mode) {
  setObjectName(QStringLiteral("Group_Testinfo"));
  auto* box = new QVBoxLayout(this);
  box->setSpacing(4);
  box->setContentsMargins(8, 4, 8, 6);

  auto* buttonRow = new QWidget(this);
  buttonRow->setObjectName(QStringLiteral("FolderMonTestButtons"));
  auto* buttons = new QHBoxLayout(buttonRow);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Test"), buttonRow);
  QPalette navy = caption->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));  // as every caption label
  caption->setPalette(navy);
  buttons->addWidget(caption);
  const char* captions[3] = {"  starten ", "  stoppen ", "  Ereignisse löschen "};
  const char* hints[3] = {"Den Monitor des ausgewählten Auftrags zum Test starten",
                          "Den Monitor des ausgewählten Auftrags stoppen", "Die Testinfo leeren"};
  // The loop index is also the command number handed to the mode: 0 starts, 1 stops, 2 clears.
  // Reordering the captions without the mode's handler would put the wrong action behind a button.
  for (int i = 0; i < 3; ++i) {
    buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), buttonRow);
    buttons_[i]->setObjectName(QStringLiteral("FolderMonTestButton%1").arg(i));
    buttons_[i]->setToolTip(QString::fromUtf8(hints[i]));
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] { Click(i); });
    buttons->addWidget(buttons_[i]);
  }
  buttons->addStretch(1);
  box->addWidget(buttonRow);

  auto* eventRow = new QWidget(this);
  auto* events = new FormRowLayout(eventRow);
  file_ = new TkvLabel(eventRow);
  file_->SetName(QStringLiteral("LastEventFile"));
  file_->SetLabelCaption(QStringLiteral("Ereignis"));
  file_->SetCaption(QString());
  // Ignored drops the text's width from the layout, so a long file name cannot widen the window;
  // the tooltip set in Refresh carries the full name.
  file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  file_->setMinimumWidth(200);
  time_ = new TkvLabel(eventRow);
  time_->SetName(QStringLiteral("LastEventTime"));
  time_->SetLabelCaption(QStringLiteral("um"));
  time_->SetCaption(QString());
  time_->setMinimumWidth(140);
  events->AddControl(file_);
  events->AddControl(time_);
  box->addWidget(eventRow);

  // The memo's caption stands above it, in the room left there.
  memo_ = new TkvMemo(this);
  memo_->SetName(QStringLiteral("dxMemoMonitorTest"));
  memo_->SetLabelCaption(QStringLiteral("  Ereignisse"));
  memo_->SetLabelPosition(TxLabelPos::lpTopLeft);
  memo_->SetReadOnly(true);
  memo_->SetWordWrap(false);
  memo_->setMinimumHeight(120);
  // Reserves one text line plus 4 pixels for the caption: a font height of 16 gives 20.
  box->addSpacing(fontMetrics().height() + 4);
  box->addWidget(memo_, 1);
}

void MonitorTestBox::Click(int index) {
  // A start that cannot watch says why in the memo itself (the automatic mode's line).
  mode_.FolderMonTestButtonsClick(index);
  // Shows the result of the click at once.
  Refresh();
}

void MonitorTestBox::Refresh() {
  const QString text = Q(mode_.dxMemoMonitorTest.Text());
  // Unchanged text is not set again, so a reader who has scrolled up keeps their place; new text
  // jumps to the newest line at the end.
  if (text != shown_) {
    shown_ = text;
    memo_->SetText(text);
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
  }
  if (file_->Caption() != Q(mode_.LastEventFile)) {
    file_->SetCaption(Q(mode_.LastEventFile));
    file_->setToolTip(Q(mode_.LastEventFile));
  }
  if (time_->Caption() != Q(mode_.LastEventTime)) time_->SetCaption(Q(mode_.LastEventTime));
}

}  // namespace kv
