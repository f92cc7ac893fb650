// The life cycle of the main window: the tray icon, the keys of the window, the
// closing sequence (FormCloseQuery, FormClose, FormDestroy), the shortcuts and the
// restart launcher (A_LinkExecute), the system information and the job folder.
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <exception>

#include "app/DesktopLaunch.h"
#include "app/InputDialogs.h"
#include "app/host/HostSteps.h"
#include "app/MainWindow.h"
#include "app/TextOverlay.h"
#include "controls/kvlbledt.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/window/PageRules.h"
#include "jobs/state/RunLock.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "tasks/programs/ExternPage.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace

// ---- tray ----

void TKARVENOF::ActivateTray(bool on) {
  trayActive_ = on;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (!tray_) {
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveHDIcon), this);
    tray_->setToolTip(QStringLiteral("KARVENO"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addSeparator();
    menu->addAction(Action("A_Beenden"));
    menu->addSeparator();
    for (const char* a : {"A_Halt", "A_Start", "A_TIMER"}) menu->addAction(Action(a));
    menu->addSeparator();
    for (const char* a : {"A_Anzeigen", "A_AnzeigenHalt", "A_AnzHaltEnde"}) menu->addAction(Action(a));
    menu->addSeparator();
    tray_->setContextMenu(menu);
    // RxTrayDblClick.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::DoubleClick) A_AnzeigenExecute();
    });
  }
  tray_->setVisible(on);
}

void TKARVENOF::A_AnzeigenExecute() {
  ActivateTray(false);
  if (isMinimized()) showNormal();
  else show();
  if (Offscreen()) return;  // nothing to bring to the front
  raise();
  activateWindow();
}

void TKARVENOF::A_AnzeigenHaltExecute() {
  A_AnzeigenExecute();
  engine_->A_HaltExecute();
}

void TKARVENOF::A_AnzHaltEndeExecute() {
  A_AnzeigenExecute();
  engine_->A_HaltExecute();
  engine_->A_BeendenExecute();
}

void TKARVENOF::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Minimising hides the window in the tray, where there is a tray to hide it in.
  if (e->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable() &&
      !closing_) {
    ActivateTray(true);
    QTimer::singleShot(0, this, [this] { hide(); });
  }
}

// ---- closing ----

void TKARVENOF::closeEvent(QCloseEvent* e) {
  // The user's closing (the window's close button) asks as "Beenden" does; a closing
  // the program asks for itself ("/stop", another copy, a signal) does not.
  if (!closing_ && e->spontaneous() && !ConfirmDropChanges()) {
    e->ignore();
    return;
  }
  if (!closing_) {
    closing_ = true;
    FormCloseQuery();
    FormClose();
  }
  e->accept();
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

bool TKARVENOF::FormCloseQuery() {
  closing_ = true;
  if (isMinimized()) showNormal();
  else if (!Offscreen()) raise();
  setWindowTitle(U("KAR.VENO wird beendet ..."));
  ProcessMessages();
  try {
    A_AnzeigenExecute();
    engine_->A_HaltExecute();
  } catch (const std::exception& ex) {
    DebugTrace(std::string("FormCloseQuery : ") + ex.what());
  }
  return true;
}

void TKARVENOF::FormClose() {
  DebugTrace("FormClose : Start");
  // The restart launcher of "/restart".
  if (const int tag = RestartLinkTag(app_.Optionen); tag > 0 && !checkRefused_) {
    A_LinkTag = tag;
    A_LinkExecute();
    A_LinkTag = 0;
  }
  if (trayActive_) {
    DebugTrace("FormClose : from Tray");
    ActivateTray(false);
    app_.Session.FirstTime = false;
    show();
    if (!Offscreen()) raise();
  }
  try {
    CloseRunSide(app_, *engine_, checkRefused_, [this] {
      PaintLock();
      clock_.stop();
      timer1_.stop();
      timer2_.stop();
      timer3_.stop();
      memoTimer_.stop();
      listSaveTimer_.stop();
    });
  } catch (const std::exception& e) {
    DebugTrace(std::string("FormClose : from Tray Error ") + e.what());
  }
  delete channelNotifier_;
  channelNotifier_ = nullptr;
  channel_.Close();
}

void TKARVENOF::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // The folder monitors go with the automatic mode; nothing may reach them afterwards.
  if (engine_) UnwireMonitors(*engine_);
  autoMode_.reset();
}

// ---- shortcuts and the restart launcher ----

void TKARVENOF::A_LinkExecute() {
  if (A_LinkTag >= 1 && A_LinkTag <= 3) {
    if (WriteRestartLauncher(app_, A_LinkTag) != RestartOutcome::NoFolder) return;
  }
  LinkChoices choices;
  if (!RunLinkDialog(choices)) return;
  auto clipboard = [this](const std::string& text) {
    if (SetClipboardText) return SetClipboardText(text);
    if (QClipboard* c = QGuiApplication::clipboard()) {
      c->setText(QString::fromStdString(text));
      return true;
    }
    return false;
  };
  const std::string message = CreateLinks(choices, app_.Session.JobFileName(), clipboard);
  CursorDefault();
  MsgInfo(message);
}

bool TKARVENOF::RunLinkDialog(LinkChoices& c) {
  if (LinkDialog) return LinkDialog(c);
  // Without a window the dialog answers as a cancel, so nothing is made.
  tXdialog& dialog = InputDialog();
  if (!dialog.Execute(kLinkDialogMarkup)) return false;
  c = LinkChoicesFromDialog(dialog);
  return true;
}

// ---- keys ----

bool TKARVENOF::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("XAMPSubLabel")) {
    XAMPSubLabelClick(app_);
    return false;
  }
  if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("OptUserAgentSubLabel")) {
    OptUserAgentSubLabelClick(app_);
    return false;
  }
  if (event->type() == QEvent::ToolTip) {
    // ApplicationEvents1ShowHint: every hint of an option editor passes here.
    auto* w = qobject_cast<QWidget*>(watched);
    Option* o = w && w->window() == this ? binder_->OptionOf(w) : nullptr;
    if (o) {
      const std::string hint = OptionBinder::ShownHint(*o);
      const std::string shown = externPage_->ShowHint(o->Name(), hint);
      if (shown != hint) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(shown), w);
        return true;
      }
    }
    return QMainWindow::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  // The window sees the keys before its controls; each key event once, at the widget
  // that has the focus.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this || w != QApplication::focusWidget()) return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  return FormKeyDown(key->key(), key->modifiers(), w) || QMainWindow::eventFilter(watched, event);
}

bool TKARVENOF::FormKeyDown(int key, Qt::KeyboardModifiers modifiers, QWidget* focused) {
  // The text overlay first: its Ctrl+S and Esc, F2 on a text field, the SQL editor's keys.
  if (TTextOverlay* overlay = TextOverlayOf(this); overlay && overlay->FormKey(key, modifiers, focused)) return true;
  if (key == Qt::Key_S && (modifiers & Qt::ControlModifier)) {
    // The text overlay's own save would come first; the window has no overlay.
    if (A_SichernExecute(app_, SaveOrigin::User)) ReportIdleMonitorAfterSave();  // a failure says why itself
    RefreshJobList();
    return true;
  }
  if (key != Qt::Key_F2 && key != Qt::Key_F3 && key != Qt::Key_F4) return false;
  LabelledEditor* editor = focused ? FindLabelledEditor(focused) : nullptr;
  if (!editor) return false;
  QWidget* w = editor->Widget();
  if (key == Qt::Key_F2) {
    const std::string page = ActivePage();
    auto* spin = qobject_cast<TkvSpinEdit*>(w);
    if (!spin || (page != "Extern" && page != "Html")) return false;
    DhmsParts parts = SplitSeconds(spin->Value());
    if (RunSecondsDialog(parts)) spin->SetValue(JoinSeconds(parts.days, parts.hours, parts.minutes, parts.seconds));
    return true;
  }
  std::string text;
  bool oneLine = true;
  if (auto* line = qobject_cast<TkvTextEdit*>(w)) text = line->Text().toStdString();
  else if (auto* button = qobject_cast<TkvButtonEdit*>(w)) text = button->Text().toStdString();
  else if (auto* memo = qobject_cast<TkvMemo*>(w)) text = memo->Text().toStdString(), oneLine = false;
  else return false;
  const std::string folder = FieldFolder(text, oneLine, Now(), app_.Session);
  if (folder.empty()) return true;
  if (key == Qt::Key_F3) OpenFileManagerAt(folder);
  else OpenTerminalAt(folder);
  return true;
}

bool TKARVENOF::RunSecondsDialog(DhmsParts& parts) {
  if (SecondsDialog) return SecondsDialog(parts);
  tXdialog& dialog = InputDialog();
  if (!dialog.Execute(SecondsDialogMarkup(parts))) return false;
  // The closing form leaves the hourglass for a caller with work to do; there is none here.
  CursorDefault();
  parts = SecondsFromDialog(dialog);
  return true;
}

// ---- the system information and the job folder ----

void TKARVENOF::B_SystemInfoPropertiesButtonClick() {
  app_.Log.dxMemoSystem.Clear();
  ClearTempInfo();
  // The listing goes through a list of its own: the foundation's list exists only
  // between its start-up and shut-down.
  StringList info;
  ShowInfoAll(info);
  for (const std::string& line : info) app_.Log.dxMemoSystem.Add(line);
  ClearTempInfo();
  RefreshMemos();
}

void TKARVENOF::ExplorerAuftragsOrdnerClick() {
  const std::string folder = ExtractFileDir(app_.Session.JobFileName());
  if (DirectoryExists(folder)) OpenFileManagerAt(folder);
}

}  // namespace kv
