/*
 * Traces the note, then shows it in a modal box that a timer accepts.
 */
#include "app/TimedNote.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include "foundation/Trace.h"

namespace kv {

void ShowTimedNote(const std::string& text) {
  DebugTrace("Aktualisierung : " + text);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Aktualisierung"), QString::fromStdString(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Armed before exec blocks; if the user closes the box first, its end cancels the timer.
  QTimer::singleShot(5000, &box, &QMessageBox::accept);
  box.exec();
}

}  // namespace kv
