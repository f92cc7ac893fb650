#pragma once
// The question of a save in the window whose changes meet another program's change of
// the same settings in the job file since the window loaded it: "Neu laden" (the unsaved
// changes go, the file is loaded as it is), "Überschreiben" (the window's values are
// saved over the other program's), "Abbrechen" (nothing is saved). In the silent mode and
// without a screen nobody can answer: the save goes on as the program's own saves do.
#include <string>
#include <vector>

#include "jobs/options/JobSession.h"

class QWidget;

namespace kv {

std::string SaveConflictText(const std::string& file, const std::vector<std::string>& what);
ConflictAnswer AskSaveConflict(QWidget* parent, const std::string& file, const std::vector<std::string>& what);

}  // namespace kv
