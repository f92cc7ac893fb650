#include "foundation/ListSave.h"

#include <string>

#include "foundation/FileHelpers.h"
#include "foundation/FoundationLists.h"
#include "foundation/LogFiles.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"

namespace kv {

bool SaveDebugLog = true;
bool SaveMeldeLog = true;
bool SaveSqlLog = true;
bool SaveSqlJournal = true;

int DebugInfoLoadCount = 0;
int MeldeInfoLoadCount = 0;
int DebugInfoSaveCount = 0;
int MeldeInfoSaveCount = 0;
int SqlInfoSaveCount = 0;
int SqlJournalSaveCount = 0;

bool ListSaveBusy = false;

namespace {

// A list is written when its flag is on, it exists, it has grown beyond what was
// loaded (when a load count applies) and since its last save, and its folder exists
// or can be made. A failed save keeps the last-save count, so the next call retries.
void SaveIfGrown(bool flag, StringList& list, const std::string& file, const int* loadCount,
                 int& saveCount) {
  if (!flag || !ListExists(&list) || file.empty()) return;
  if (loadCount != nullptr && list.Count() <= *loadCount) return;
  if (list.Count() <= saveCount) return;
  if (!ForceFileDir(file)) return;
  if (list.SaveToFile(file).ok()) saveCount = list.Count();
}

}  // namespace

void ListSaveAll() {
  myDbg(GetProgShortName() + " FU ListSaveAll");
  SaveIfGrown(SaveDebugLog, DebugInfo, DebugLogFile, &DebugInfoLoadCount, DebugInfoSaveCount);
  SaveIfGrown(SaveMeldeLog, MeldeInfo, MeldeLogFile, &MeldeInfoLoadCount, MeldeInfoSaveCount);
  SaveIfGrown(SaveSqlLog, SQLInfo, SqlLogFile, nullptr, SqlInfoSaveCount);
  SaveIfGrown(SaveSqlJournal, SQLJournal, SqlJournalFile, nullptr, SqlJournalSaveCount);
  myDbg(GetProgShortName() + " FU ListSaveAll end");
}

void ResetListSaveState() {
  SaveDebugLog = SaveMeldeLog = SaveSqlLog = SaveSqlJournal = true;
  DebugInfoLoadCount = MeldeInfoLoadCount = 0;
  DebugInfoSaveCount = MeldeInfoSaveCount = SqlInfoSaveCount = SqlJournalSaveCount = 0;
  ListSaveBusy = false;
}

}  // namespace kv
