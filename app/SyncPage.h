#pragma once
// The page "Sync" (TS_Sync): the tool bar "Sync" (search, marks, start) over the tree
// list "files" that shows the engine's sync list (engine/SyncList.h) row by row.
#include <QWidget>
#include <functional>
#include <string>

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class Engine;
class SyncList;

class SyncPage : public QWidget {
  Q_OBJECT

 public:
  // The columns of "files", in this order.
  enum Column { filesYes, filesTodo, filesQordner, filesZordner, filesQname, filesQtime, filesZtime,
                filesQsize, filesZsize, ColumnCount };

  SyncPage(Engine& engine, SyncList& list, QWidget* parent = nullptr);
  ~SyncPage() override;

  QTreeWidget* Files() const { return files_; }
  // The main window's caption while the start button walks the rows.
  std::function<void(const std::string&)> SetWindowCaption;

  void SuchenClick();
  void UncheckClick();
  void AllCheckClick();
  void MarkCopyToQuellClick();
  void MarkCopyToZielClick();
  void MarkZielDelClick();
  void SyncstartClick();

 private:
  void Reload();
  void AppendRow(int index);
  void PaintRow(QTreeWidgetItem* item, int index);
  void RepaintAll();
  void OnItemChanged(QTreeWidgetItem* item, int column);

  Engine& engine_;
  SyncList& list_;
  QTreeWidget* files_ = nullptr;
  bool painting_ = false;
};

}  // namespace kv
