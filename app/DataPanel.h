#pragma once
// The working part of the data page ("Daten"): the connect and copy buttons of both
// databases, the query buttons, the status panel "SqlInfo", the statement editor
// "sqlStatement" and the result grid "kvgrid" with its pop-up menu. The options of
// the page are the binder's editors; this panel adds what is not an option.
#include <QAbstractTableModel>
#include <QWidget>

#include "app/OptionBinder.h"
#include "tasks/data/DataTasks.h"

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace kv {

// The grid's rows: the window of the bound result (ResultGrid), read only.
class ResultGridModel : public QAbstractTableModel {
 public:
  explicit ResultGridModel(ResultGrid& grid, QObject* parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The binding changed: the view reads everything again.
  void Reset();

 private:
  ResultGrid& grid_;
};

class DataPanel : public QWidget {
 public:
  DataPanel(AppState& app, DataTasks& tasks, OptionBinder& binder, QWidget* parent = nullptr);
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
  OptionBinder& binder_;
  QLabel* sqlInfo_ = nullptr;
  QPlainTextEdit* statement_ = nullptr;
  QTableView* grid_ = nullptr;
  ResultGridModel* model_ = nullptr;
  bool showingStatement_ = false;
};

}  // namespace kv
