#pragma once
// What the job commands ask of file dialogs and the folder browser. The window puts in
// its own dialogs (RunState::SetDialogs); without one every dialog is cancelled, as
// when nobody sits in front of the program. Questions and notices do not go through
// here: they are the foundation's message boxes (foundation/MessageBoxes.h).
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct FileDialogRequest {
  std::string title;
  std::string initialDir;
  // Pairs of description and masks, "|"-separated ("KARVENO Konfiguration Neu|*.KVC|...").
  std::string filter;
  std::string fileName;  // the proposed name
  bool multiSelect = false;
};

class DialogHooks {
 public:
  virtual ~DialogHooks() = default;
  // Open dialog: true with at least one chosen file (one unless multiSelect), false
  // when cancelled. The chosen names are full paths as typed: a default extension is
  // added by the command, not the dialog.
  virtual bool ChooseOpenFiles(const FileDialogRequest& req, std::vector<std::string>& files) {
    (void)req; (void)files;
    return false;
  }
  // Save dialog: true with the chosen file, false when cancelled.
  virtual bool ChooseSaveFile(const FileDialogRequest& req, std::string& file) {
    (void)req; (void)file;
    return false;
  }
  // Folder browser opened at startFolder: true with the chosen folder.
  virtual bool BrowseForFolder(const std::string& title, const std::string& startFolder, std::string& folder) {
    (void)title; (void)startFolder; (void)folder;
    return false;
  }
};

// For tests: answers from queues (an empty queue or nullopt cancels) and remembers
// what was asked.
class ScriptedDialogHooks : public DialogHooks {
 public:
  bool ChooseOpenFiles(const FileDialogRequest& req, std::vector<std::string>& files) override {
    openRequests.push_back(req);
    auto answer = Pop(openAnswers);
    if (!answer || answer->empty()) return false;
    files = *answer;
    return true;
  }
  bool ChooseSaveFile(const FileDialogRequest& req, std::string& file) override {
    saveRequests.push_back(req);
    auto answer = Pop(saveAnswers);
    if (!answer) return false;
    file = *answer;
    return true;
  }
  bool BrowseForFolder(const std::string& title, const std::string& startFolder, std::string& folder) override {
    folderRequests.push_back({title, startFolder});
    auto answer = Pop(folderAnswers);
    if (!answer) return false;
    folder = *answer;
    return true;
  }

  std::deque<std::optional<std::vector<std::string>>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::vector<FileDialogRequest> openRequests;
  std::vector<FileDialogRequest> saveRequests;
  struct FolderRequest {
    std::string title;
    std::string startFolder;
  };
  std::vector<FolderRequest> folderRequests;

 private:
  template <typename T>
  static std::optional<T> Pop(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = std::move(q.front());
    q.pop_front();
    return v;
  }
};

}  // namespace kv
