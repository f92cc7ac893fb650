#pragma once
// Saving the foundation's logs to their files: every 60 seconds from the wait window
// and once at shut-down. Since the lists were loaded from their files at start,
// saving the whole list appends this process's new lines to what earlier processes
// with the same file name wrote.
namespace kv {

// Save flags, all on at start; the main window's start turns the first two off.
extern bool SaveDebugLog;
extern bool SaveMeldeLog;
extern bool SaveSqlLog;
extern bool SaveSqlJournal;

// Line counts after loading at start (DebugInfo, MeldeInfo) and at the last save.
extern int DebugInfoLoadCount;
extern int MeldeInfoLoadCount;
extern int DebugInfoSaveCount;
extern int MeldeInfoSaveCount;
extern int SqlInfoSaveCount;
extern int SqlJournalSaveCount;

// A periodic list save is running (set by the wait window; the shut-down waits on it).
extern bool ListSaveBusy;

// Saves DebugInfo, MeldeInfo, SQLInfo and SQLJournal when they grew (see the rules in
// ListSave.cpp). Errors are ignored; the next call tries again.
void ListSaveAll();

// Back to the state before the start-up: flags on, counts 0.
void ResetListSaveState();

}  // namespace kv
