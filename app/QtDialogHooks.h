#pragma once
// The file dialogs and the folder browser of the window for the job commands.
#include "jobs/state/DialogHooks.h"

class QWidget;

namespace kv {

class QtDialogHooks : public DialogHooks {
 public:
  explicit QtDialogHooks(QWidget* parent) : parent_(parent) {}
  bool ChooseOpenFiles(const FileDialogRequest& req, std::vector<std::string>& files) override;
  bool ChooseSaveFile(const FileDialogRequest& req, std::string& file) override;
  bool BrowseForFolder(const std::string& title, const std::string& startFolder, std::string& folder) override;

 private:
  QWidget* parent_;
};

// "Name|*.A;*.B|Other|*.*" as Qt's filter text "Name (*.A *.B);;Other (*.*)".
std::string QtFilterText(const std::string& filter);

}  // namespace kv
