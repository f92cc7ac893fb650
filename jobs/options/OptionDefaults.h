#pragma once
// Resetting the job options: to the program's defaults and the four presets, and to an
// empty state. Without force the program-wide options (those of "common") stay.
#include "jobs/options/JobSession.h"

namespace kv {

// Check boxes to their Tag default (1 checked, 2 grayed where allowed, 0 unchecked);
// boxes with a negative Tag or whose name holds "OptSql", "OptHtml" or "OptFolder" stay.
// Then the protocol texts, diffSekunden, OptDSTignore, MaxErrors, ZielBlock and the
// sixteen attribute boxes get their fixed values.
void OptSetDefaultExecute(JobSession& s, bool force);

void OptSetDefaultClick(JobSession& s);   // "/K": defaults without force
void OptSetAbgleichClick(JobSession& s);  // "/KA": defaults, OptAbgleich
void OptSetUpdateClick(JobSession& s);    // "/KX": defaults, OptSubPfad, OptEmptyFolderCopy
void OptSetCloneClick(JobSession& s);     // "/KS": defaults, OptAbgleich, OptSubPfad, OptEmptyFolderCopy
void OptStandardClick(JobSession& s);     // defaults with force

// Unchecks the check boxes (job boxes; all with force), then the fixed values.
void OptionsClear(JobSession& s, bool force);
void OptClearClick(JobSession& s);  // OptionsClear without force

// Empties the texts (job texts; all with force), the folder list and the SQL text, and
// sets the fixed texts, numbers and dates.
void EditClear(JobSession& s, bool force);

}  // namespace kv
