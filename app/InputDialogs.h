#pragma once
// The main window's two dialogs on the run-time input dialog (tXdialog): the shortcut
// dialog (check boxes B1 to B8) and the seconds calculator of F2 (integer fields I1 to I4).
#include <string>

#include "app/host/LinkCommands.h"
#include "foundation/DateUtils.h"
#include "foundation/XDialog.h"

namespace kv {

// The seconds calculator's markup with the parts as the fields' start values.
std::string SecondsDialogMarkup(const DhmsParts& parts);
// The four fields after OK.
DhmsParts SecondsFromDialog(const tXdialog& dialog);
// The shortcut dialog's boxes after OK.
LinkChoices LinkChoicesFromDialog(const tXdialog& dialog);

// The foundation's dialog; one of the window's own while the foundation is not started.
tXdialog& InputDialog();

}  // namespace kv
