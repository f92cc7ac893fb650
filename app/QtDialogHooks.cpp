#include "app/QtDialogHooks.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/FileIo.h"

namespace kv {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The dialog opens in the proposed file's folder, else in the request's folder.
QString StartPath(const FileDialogRequest& req) {
  if (req.fileName.empty()) return Q(req.initialDir);
  if (req.fileName.find('/') != std::string::npos) return Q(req.fileName);
  return Q(JoinPath(req.initialDir, req.fileName));
}

}  // namespace

std::string QtFilterText(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string masks = parts[i + 1];
    for (char& c : masks)
      if (c == ';') c = ' ';
    out += (out.empty() ? "" : ";;") + parts[i] + " (" + masks + ")";
  }
  return out;
}

bool QtDialogHooks::ChooseOpenFiles(const FileDialogRequest& req, std::vector<std::string>& files) {
  const QString filter = Q(QtFilterText(req.filter));
  QStringList chosen;
  if (req.multiSelect) {
    chosen = QFileDialog::getOpenFileNames(parent_, Q(req.title), StartPath(req), filter);
  } else {
    const QString one = QFileDialog::getOpenFileName(parent_, Q(req.title), StartPath(req), filter);
    if (!one.isEmpty()) chosen << one;
  }
  if (chosen.isEmpty()) return false;
  files.clear();
  for (const QString& f : chosen) files.push_back(f.toStdString());
  return true;
}

bool QtDialogHooks::ChooseSaveFile(const FileDialogRequest& req, std::string& file) {
  // The command asks before it overwrites; the dialog must not ask as well.
  const QString chosen = QFileDialog::getSaveFileName(parent_, Q(req.title), StartPath(req), Q(QtFilterText(req.filter)),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return false;
  file = chosen.toStdString();
  return true;
}

bool QtDialogHooks::BrowseForFolder(const std::string& title, const std::string& startFolder, std::string& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(parent_, Q(title), Q(startFolder));
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

}  // namespace kv
