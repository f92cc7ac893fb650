#include "app/AppRunServices.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include "foundation/Trace.h"
#include "foundation/XMail.h"

namespace kv {

namespace {

// A note that closes by itself after five seconds, in front of all windows; without a
// screen it goes to the debug trace only.
void TimedNote(const std::string& text) {
  DebugTrace("Aktualisierung : " + text);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Aktualisierung"), QString::fromStdString(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  QTimer::singleShot(5000, &box, &QMessageBox::accept);
  box.exec();
}

}  // namespace

AppRunServices::AppRunServices(AppState& app, const InstanceChannel* own)
    : TaskServices(app), system_(own), mail_(app, Protocol(), MailComponent()), data_(app), dataStep_(data_) {
  Services().System = &system_;
  Services().Data = &dataStep_;
  Services().Sepa = &sepa_;
  Services().Mail = &mail_;
  Services().SyncList = &syncList_;
  Web().Update().Hooks().timedNote = &TimedNote;
}

int AppSystemStep::CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) {
  (void)engine;
  return kv::CloseOtherCopies(own_, progress);
}

txmail& AppRunServices::MailComponent() {
  if (xMail) return *xMail;
  static txmail own;
  return own;
}

}  // namespace kv
