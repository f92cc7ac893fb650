#pragma once
// The Sync tab's file list without a window: the rows a test run adds, the marks the
// tab's buttons set, the texts its columns show, and the search that fills it (a test
// run of the selected job). The window's tree list shows this model and is told of
// every change.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/SyncListSink.h"
#include "foundation/NumberFormat.h"

namespace kv {

class Engine;
class RunContext;

// The picture text of a row's to-do value (0 copy to the target, 1 copy to the
// source, 2 delete the target); empty for any other value.
std::string SyncTodoText(int todo);
// A size column: KB with the locale's separators and three decimals
// ("###,###,###,##0.000": 1234,5 KB is "1.234,500").
std::string SyncSizeText(Currency kb);

class SyncList : public SyncListSink {
 public:
  void SyncListClear(RunContext& run) override;
  void SyncListAdd(RunContext& run, const SyncRow& row) override;

  const std::vector<SyncRow>& Rows() const { return rows_; }
  SyncRow& Row(int index) { return rows_.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(rows_.size()); }
  void Clear();
  void Add(const SyncRow& row);

  // "Keine" / "Alle": the check column of every row.
  void SetAllMarked(bool marked);
  // "zum Ziel kopieren": rows with a source date get 0.
  void MarkCopyToZiel();
  // "Zur Quelle kopieren": rows with a target date get 1.
  void MarkCopyToQuell();
  // "Zieldateien löschen": rows with a target date get 2.
  void MarkZielDel();

  // Told after the list was cleared, a row was appended (its index) and after marks
  // changed on many rows (-1).
  std::function<void()> OnCleared;
  std::function<void(int)> OnAdded;
  std::function<void()> OnMarksChanged;

 private:
  void MarkWhere(bool byTargetDate, int todo);

  std::vector<SyncRow> rows_;
};

// The search button: remembers the state of OptTest in its Tag (2 checked, 1 not),
// checks it and runs the selected job with SyncSearchActive set while the single-start
// action runs (cleared again when it fails). The run restores OptTest at its end.
void SyncSearch(Engine& engine);

// The start button's walk: every row in list order is shown (a failure of one row goes
// to the debug trace as "Nothing todo" and the walk goes on); nothing is copied or
// deleted. Then the information that the function is not ready, unless silent.
inline constexpr const char* kSyncNotReady = "Diese Funktion ist noch nicht fertig.";
void SyncStartWalk(int rows, const std::function<void(int)>& showRow);

}  // namespace kv
