#pragma once
// The working part of the data page ("Daten"): the connect and copy buttons of both
// databases, the query buttons, the status panel "SqlInfo", the statement editor
// "sqlStatement", the import, script, export, transfer and generator buttons, and the
// result grid "kvgrid" with its pop-up menu. The options of
// the page are the binder's editors; this panel adds what is not an option.
#include <QAbstractTableModel>
#include <QWidget>

#include "app/OptionBinder.h"
#include "jobs/state/AppState.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/GridData.h"
#include "tasks/data/scripts/DataOperations.h"

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace kv {

// The grid's rows: the window of the bound result (ResultGrid) or the import buffer's
// rows that pass its filter, with its visible columns; read only. What it shows is read
// again at every Reset.
class ResultGridModel : public QAbstractTableModel {
 public:
  ResultGridModel(ResultGrid& grid, const ImportBuffer& cds, QObject* parent = nullptr)
      : QAbstractTableModel(parent), grid_(grid), cds_(cds), view_(grid, cds) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The binding changed: the view reads everything again.
  void Reset();

 private:
  ResultGrid& grid_;
  const ImportBuffer& cds_;
  GridData view_;
  std::vector<std::size_t> columns_;  // the visible columns of view_
};

class DataPanel : public QWidget {
 public:
  DataPanel(AppState& app, DataTasks& tasks, DataOperations& ops, OptionBinder& binder, QWidget* parent = nullptr);
  ~DataPanel() override;

  // The statement editor shows the job's SQL text (after a job was loaded).
  void ShowStatement();
  QTableView* Grid() const { return grid_; }
  QPlainTextEdit* Statement() const { return statement_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GridChanged();

  AppState& app_;
  DataTasks& tasks_;
  DataOperations& ops_;
  OptionBinder& binder_;
  QLabel* sqlInfo_ = nullptr;
  QPlainTextEdit* statement_ = nullptr;
  QTableView* grid_ = nullptr;
  ResultGridModel* model_ = nullptr;
  bool showingStatement_ = false;
};

}  // namespace kv
