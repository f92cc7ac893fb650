/*
 * Keeps the rows of the Sync tab and reports each change through optional callbacks, which run
 * after the rows have been changed. The run feeds it through the two sink methods, and the mark
 * methods then edit the rows in place. SyncSearch starts the run that fills the list, and
 * SyncStartWalk only shows rows.
 */
#include "engine/SyncList.h"

#include <exception>

#include "engine/Engine.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SilentMode.h"
#include "foundation/Trace.h"

namespace kv {

std::string SyncTodoText(int todo) {
  switch (todo) {
    case SyncRow::CopyToTarget: return "Datei vom Quell- zum Zielordner kopieren";
    case SyncRow::CopyToSource: return "Datei vom Ziel- zum Quellordner kopieren";
    case SyncRow::DeleteTarget: return "Zieldatei löschen";
    default: return {};
  }
}

std::string SyncSizeText(Currency kb) { return FormatCurrN(kb, 3); }

void SyncList::SyncListClear(RunContext& run) {
  (void)run;
  Clear();
}

void SyncList::SyncListAdd(RunContext& run, const SyncRow& row) {
  (void)run;
  Add(row);
}

void SyncList::Clear() {
  rows_.clear();
  if (OnCleared) OnCleared();
}

void SyncList::Add(const SyncRow& row) {
  rows_.push_back(row);
  if (OnAdded) OnAdded(Count() - 1);
}

void SyncList::SetAllMarked(bool marked) {
  for (SyncRow& r : rows_) r.Marked = marked;
  if (OnMarksChanged) OnMarksChanged();
}

// The flag picks which side's date must be present. A row with only a target date keeps its to-do
// under MarkCopyToZiel but becomes 2 under MarkZielDel. The check mark stays as it is.
void SyncList::MarkWhere(bool byTargetDate, int todo) {
  // A row without the date of that side has no file there to copy or delete.
  for (SyncRow& r : rows_)
    if (!(byTargetDate ? r.TargetDate : r.SourceDate).empty()) r.Todo = todo;
  if (OnMarksChanged) OnMarksChanged();
}

void SyncList::MarkCopyToZiel() { MarkWhere(false, SyncRow::CopyToTarget); }
void SyncList::MarkCopyToQuell() { MarkWhere(true, SyncRow::CopyToSource); }
void SyncList::MarkZielDel() { MarkWhere(true, SyncRow::DeleteTarget); }

void SyncSearch(Engine& engine) {
  Option& test = engine.Session().Opt("OptTest");
  // The tag must be set before the option is checked, or the earlier state would be lost.
  test.SetTag(test.Checked() ? 2 : 1);
  test.SetChecked(true);
  engine.SyncSearchActive = true;
  try {
    engine.A_SelectedExecute();
  } catch (...) {
    engine.SyncSearchActive = false;
    throw;
  }
  engine.SyncSearchActive = false;
}

void SyncStartWalk(int rows, const std::function<void(int)>& showRow) {
  for (int i = 0; i < rows; ++i) {
    try {
      showRow(i);
    } catch (const std::exception&) {
      // Only standard exceptions are swallowed here; anything else ends the walk.
      DebugTrace("Nothing todo");
    }
  }
  if (!SilentMode) (void)ShowMsgDlg(kSyncNotReady, 2, mbOK, 0);
}

}  // namespace kv
