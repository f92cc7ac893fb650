/*
 * Recognises the names of attachment slots by exact comparison and handles the buttons beside such
 * a slot: index 0 picks a file, index 2 shows the slot's text expanded, other indexes do nothing.
 */
#include "tasks/mail/MailControls.h"

#include "engine/services/RunContext.h"
#include "foundation/MessageBoxes.h"
#include "jobs/options/AttachmentSlots.h"
#include "platform/FileIo.h"

namespace kv {

bool IsAttachmentSlot(std::string_view name) {
  for (const char* slot : kAttachmentSlots)
    if (name == slot) return true;
  return false;
}

void XMADPropertiesButtonClick(RunContext& run, Option& slot, int index) {
  if (index == 0) {
    FileDialogRequest req;
    req.title = "Anhang wählen";
    req.initialDir = ExtractFileDir(run.Expand(slot.Text()));
    req.filter = "Alle Dateien|*.*";
    std::vector<std::string> files;
    // A cancelled dialog leaves the slot's text, placeholders included, as it was.
    if (run.Dialogs().ChooseOpenFiles(req, files) && !files.empty()) slot.SetText(files.front());
  } else if (index == 2) {
    (void)MsgInfo(run.Expand(slot.Text()));
  }
}

}  // namespace kv
