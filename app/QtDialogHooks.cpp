#include "app/QtDialogHooks.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

#include "platform/FileIo.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// A proposed name with a wildcard ("*.KVC") is a mask, which the filter says already:
// the name field stays empty for the user's own name.
bool IsMask(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The dialog opens in the proposed file's folder, else in the request's folder.
QString StartPath(const FileDialogRequest& req) {
  if (req.fileName.empty() || IsMask(req.fileName)) return Q(req.initialDir);
  if (req.fileName.find('/') != std::string::npos) return Q(req.fileName);
  return Q(JoinPath(req.initialDir, req.fileName));
}

// Qt's own dialog (a desktop's native one has no such view): size, type and date as
// wide as what they show, the name takes the rest, so "Verzeichnis" is not cut.
void FitColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

QStringList Run(QFileDialog& dialog) {
  FitColumns(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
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
  QFileDialog dialog(parent_, Q(req.title), StartPath(req), Q(QtFilterText(req.filter)));
  dialog.setObjectName(QStringLiteral("OpenDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(req.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  const QStringList chosen = Run(dialog);
  if (chosen.isEmpty()) return false;
  files.clear();
  for (const QString& f : chosen) files.push_back(f.toStdString());
  return true;
}

bool QtDialogHooks::ChooseSaveFile(const FileDialogRequest& req, std::string& file) {
  QFileDialog dialog(parent_, Q(req.title), StartPath(req), Q(QtFilterText(req.filter)));
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The command asks before it overwrites; the dialog must not ask as well.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList chosen = Run(dialog);
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  file = chosen.front().toStdString();
  return true;
}

bool QtDialogHooks::BrowseForFolder(const std::string& title, const std::string& startFolder, std::string& folder) {
  QFileDialog dialog(parent_, Q(title), Q(startFolder));
  dialog.setObjectName(QStringLiteral("FolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  const QStringList chosen = Run(dialog);
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  folder = chosen.front().toStdString();
  return true;
}

}  // namespace kv
