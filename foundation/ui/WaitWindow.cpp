/*
 * Shows a message with one or two buttons and an optional countdown, and returns whether it was
 * accepted. ShowMessage prepares texts, buttons and countdown and runs the window modally;
 * showEvent starts the one-second timer, Timer1Timer counts down, and done() stops the timers
 * whichever way the window closes. The answer then goes into a log that the window keeps. The help
 * boxes and the clipboard functions at the end work without this message path.
 */
#include "foundation/ui/WaitWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "foundation/FoundationLists.h"
#include "foundation/ProcessRun.h"
#include "foundation/UiHost.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

constexpr int kClientWidth = 433;
constexpr int kClientHeight = 313;
constexpr int kPanelHeight = 50;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kListSaveMs = 60000;

// Holds the replacement for the help boxes. It is empty until SetBoxesForTesting fills it, and
// while it is filled no real box opens.
TF::BoxFunction& Boxes() {
  static TF::BoxFunction boxes;
  return boxes;
}

// The help boxes: information icon, in front of all windows, owned by no window.
bool HelpBox(const std::string& title, const std::string& text, bool okCancel) {
  if (Boxes()) return Boxes()(title, text, okCancel);
  QMessageBox box(QMessageBox::Information, Q(title), Q(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (!okCancel) {
    box.addButton(QMessageBox::Ok);
    box.exec();
    return true;
  }
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Enter alone must not confirm, so Cancel is the default. Escape also counts as Cancel and gives
  // false.
  box.setDefaultButton(cancel);
  box.exec();
  return box.clickedButton() == ok;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  QFont f = b->font();
  f.setBold(true);
  b->setFont(f);
  b->setFixedSize(kButtonWidth, kButtonHeight);
  b->setAutoDefault(false);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  return l;
}

}  // namespace

TF::TF(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F"));
  setWindowTitle(QString::fromUtf8(kWaitDesignCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(kClientWidth, kClientHeight);
  // A fixed place on the screen, in pixels.
  move(754, 386);
  setFont(QFont(QStringLiteral("MS Sans Serif")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  panel1_ = new QWidget(this);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  auto* p1 = new QVBoxLayout(panel1_);
  info1_ = MakeLabel(panel1_, "Info1", "Status");
  QFont big(QStringLiteral("DejaVu Sans"), 12);
  big.setBold(true);
  info1_->setFont(big);
  info1_->setStyleSheet(QStringLiteral("color: red;"));
  p1->addWidget(info1_, 1);
  zeit_ = new QLabel(panel1_);
  zeit_->setObjectName(QStringLiteral("Zeit"));
  zeit_->setStyleSheet(QStringLiteral("background: black; color: lime;"));
  zeit_->hide();
  p1->addWidget(zeit_, 0, Qt::AlignCenter);
  layout->addWidget(panel1_, 1);

  panel2_ = new QWidget(this);
  panel2_->setObjectName(QStringLiteral("Panel2"));
  panel2_->setFixedHeight(kPanelHeight);
  auto* p2 = new QVBoxLayout(panel2_);
  info2_ = MakeLabel(panel2_, "Info2", "Aktiontext");
  QFont bold = info2_->font();
  bold.setBold(true);
  info2_->setFont(bold);
  p2->addWidget(info2_);
  layout->addWidget(panel2_);

  panel3_ = new QWidget(this);
  panel3_->setObjectName(QStringLiteral("Panel3"));
  panel3_->setFixedHeight(kPanelHeight);
  // The two buttons get no layout, because PlaceButtons positions them anew for each message.
  btn1_ = MakeButton(panel3_, "BTN1", "&OK");
  btn2_ = MakeButton(panel3_, "BTN2", "&Abbrechen");
  layout->addWidget(panel3_);

  // The list is filled by ShowMessage but belongs to no layout and starts hidden.
  logbuchBox_ = new QListWidget(this);
  logbuchBox_->setObjectName(QStringLiteral("Logbuch"));
  logbuchBox_->hide();
  status_ = new QStatusBar(this);
  status_->setObjectName(QStringLiteral("Status"));
  status_->hide();
  layout->addWidget(status_);

  timer1_ = new QTimer(this);
  // One tick per second, the unit in which ShowMessage gets its time.
  timer1_->setInterval(1000);
  connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // FormCreate: the periodic list save runs from the creation until the first close.
  listSaveTimer_ = new QTimer(this);
  listSaveTimer_->setInterval(kListSaveMs);
  connect(listSaveTimer_, &QTimer::timeout, this, [] { ListSaveTimerTimer(); });
  listSaveTimer_->start();

  connect(btn1_, &QPushButton::clicked, this, [this] {
    // Tells a click from an expired countdown: that one also accepts the dialog but leaves tag_ at
    // 0. The second button sets -1. The value must be set before accept closes the window.
    tag_ = 1;
    accept();
  });
  connect(btn2_, &QPushButton::clicked, this, [this] {
    tag_ = -1;
    reject();
  });

  // ActionHelp: no control of the program is bound to them.
  infoAction_ = new QAction(QStringLiteral("über das Programm"), this);
  infoAction_->setObjectName(QStringLiteral("a_kvn_info"));
  helpAction_ = new QAction(QStringLiteral("Hilfe"), this);
  helpAction_->setObjectName(QStringLiteral("a_kvn_help"));
  teamAction_ = new QAction(QStringLiteral("Hilfe Fernwartung"), this);
  teamAction_->setObjectName(QStringLiteral("a_kvn_team"));
  connect(infoAction_, &QAction::triggered, this, [this] { a_kvn_infoExecute(); });
  connect(helpAction_, &QAction::triggered, this, [this] { a_kvn_helpExecute(); });
  connect(teamAction_, &QAction::triggered, this, [this] { a_kvn_teamExecute(); });
}

TF::~TF() = default;

void TF::PlaceButtons(int flags) {
  const WaitButtonPlace p = PlaceWaitButtons(flags, kClientWidth, kButtonWidth);
  // Centres the buttons vertically: (50 - 28) / 2 = 11 pixels from the panel's top.
  const int top = (kPanelHeight - kButtonHeight) / 2;
  btn1_->move(p.firstLeft, top);
  btn2_->move(p.secondLeft, top);
  btn1_->setVisible(p.firstVisible);
  btn2_->setVisible(p.secondVisible);
}

// Blocks until the window is closed. True means the first button or an expired countdown, false
// the second button or any other way of closing.
bool TF::ShowMessage(const std::string& text, int seconds, int flags) {
  raise();
  // Has to be set before exec, because showEvent reads the countdown as soon as the window
  // appears.
  countdown_ = WaitCountdown(seconds);
  tag_ = 0;
  info2_->setText(Q(WaitKindLine(flags)));
  const auto [first, second] = WaitButtonCaptions(flags);
  btn1_->setText(Q(first));
  btn2_->setText(Q(second));
  PlaceButtons(flags);
  info1_->setVisible(true);
  info1_->setText(QStringLiteral("\n") + Q(text));
  ProcessMessages();

  // The arrow while the message stands, whatever the program showed before.
  QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
  ProcessMessages();

  int result = Rejected;
  // A window that is already visible gets no new showEvent from exec, and the countdown would not
  // start. So it is hidden first and shown again after the answer, then with the status bar in
  // place of the action text and buttons. A window that was hidden before stays hidden afterwards.
  if (isVisible()) {
    hide();
    panel3_->setVisible(true);
    panel2_->setVisible(true);
    status_->setVisible(false);
    result = exec();
    panel3_->setVisible(false);
    panel2_->setVisible(false);
    status_->setVisible(true);
    show();
  } else {
    panel3_->setVisible(true);
    panel2_->setVisible(true);
    status_->setVisible(false);
    result = exec();
  }
  const bool ok = result == Accepted;
  WaitLogResult(logbuch_, text, ok, flags);
  // Mirrors the newest log entry at the top of the list box. It is read from index 0, so
  // WaitLogResult must have run before.
  logbuchBox_->insertItem(0, Q(logbuch_.Items[0]));
  logbuchBox_->setCurrentRow(0);
  QGuiApplication::restoreOverrideCursor();
  return ok;
}

void TF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SetWaitCaption(countdown_.ShowText());
  // Without a running countdown the timer stays off, and the message stands until the user closes
  // it.
  if (countdown_.Runs()) timer1_->start();
}

void TF::Timer1Timer() {
  std::string shown;
  // While Tick returns true, the remaining time goes into the label and the title. Once it returns
  // false, the message accepts itself, so no answer within the time counts as agreement.
  if (countdown_.Tick(&shown)) {
    zeit_->setText(Q(shown));
    SetWaitCaption(shown);
    return;
  }
  accept();
}

// Both buttons, Escape, the title bar and the expired countdown arrive here, since accept and
// reject call done.
void TF::done(int result) {
  // FormClose: every close stops the countdown and the periodic list save.
  QApplication::alert(this);
  listSaveTimer_->stop();
  timer1_->stop();
  QDialog::done(result);
}

void TF::SetWaitCaption(const std::string& text) {
  setWindowTitle(Q(WaitCaption(text)));
  // Asks for attention in the task bar for one second; Qt does nothing if the window is active.
  QApplication::alert(this, 1000);
}

void TF::HotKey(int id) {
  // Other hot keys are ignored.
  if (!IsColumnizeHotKey(id)) return;
  const Status s = ClipboardColumnize();
  // Without a registered host there is no place to show the error, and it is dropped.
  if (!s.ok() && GetUiHost() != nullptr) (void)GetUiHost()->ShowErrorBox(s.text);
}

bool TF::ListSaveTimerActive() const { return listSaveTimer_->isActive(); }
bool TF::CountdownActive() const { return timer1_->isActive(); }

// An empty function brings the real boxes back, since HelpBox tests for it.
void TF::SetBoxesForTesting(BoxFunction boxes) { Boxes() = std::move(boxes); }

void TF::a_kvn_helpExecute() { (void)HelpBox(kHelpTitle, HelpBoxText(), false); }

void TF::a_kvn_infoExecute() { (void)HelpBox(kInfoTitle, InfoBoxText(progInfo), false); }

void TF::a_kvn_teamExecute() {
  const std::string path = TeamProgramPath();
  // Cancel ends the action before anything is looked up or started.
  if (!HelpBox(kTeamTitle, TeamQuestionText(), true)) return;
  if (FileExists(path)) (void)ShellExec(ProcessLine{path, {}});  // a failed start says nothing, as before
  else (void)HelpBox(kTeamMissingTitle, TeamMissingText(), false);
}

std::string ClipboardGetText() {
  QClipboard* c = QGuiApplication::clipboard();
  if (c == nullptr) return {};
  const QByteArray utf8 = c->text().toUtf8();
  // The text was copied before events are handled, so a clipboard change during them does not
  // affect the result.
  ProcessMessages();
  // The length is passed along, so a zero character inside the text does not cut it off.
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

bool ClipboardSetText(const std::string& text) {
  QClipboard* c = QGuiApplication::clipboard();
  if (c == nullptr) return false;
  c->setText(Q(text));
  ProcessMessages();
  // Reading the text back is the test of success, as setText itself reports nothing. If other
  // content has replaced it by then, the result is false.
  return c->text() == Q(text);
}

// Replaces the clipboard text with its converted form. If the conversion fails, its error goes to
// the caller and the clipboard keeps its content; error 6 means that the new text was not found
// there after writing.
Status ClipboardColumnize() {
  Result<std::string> r = ColumnizeText(ClipboardGetText());
  if (!r.ok()) return r.status();
  if (!ClipboardSetText(*r)) return Status::Error(6, "Die Zwischenablage konnte nicht beschrieben werden.");
  return Status::Ok();
}

}  // namespace kv
