#pragma once
// Editing the selected item of a check list (the job list and the folder lists).
#include <string>

#include "platform/CheckList.h"

namespace kv {

// The text of the selected item; empty when nothing is selected.
std::string CheckListGetSelected(const CheckList& list);
// Gives the selected item the text as given, when the text is not blank after
// trimming; its check state stays.
void CheckListSetSelected(CheckList& list, const std::string& text);
// Inserts a non-empty text after the selected item (at the top when nothing is
// selected, appended in an empty list) and selects it; checked or unchecked by the flag.
void CheckListInsert(CheckList& list, const std::string& text, bool checked);
// Deletes the selected item and selects the one before it (or the first one).
void CheckListDelete(CheckList& list);
// Moves the selected item one place up or down with its check state; it stays selected.
void CheckListMoveUp(CheckList& list);
void CheckListMoveDown(CheckList& list);

}  // namespace kv
