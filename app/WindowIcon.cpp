#include "app/WindowIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

namespace kv {

bool SetProgramWindowIcon(const std::string& iconFile) {
  const QString path = QString::fromStdString(iconFile);
  if (!QFileInfo::exists(path)) return false;
  const QIcon icon(path);
  // An icon whose file cannot be drawn (no SVG plugin) has no pixmap.
  if (icon.pixmap(64, 64).isNull()) return false;
  QApplication::setWindowIcon(icon);
  return true;
}

}  // namespace kv
