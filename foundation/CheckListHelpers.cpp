/*
 * Edits a check list around its selected item. Every operation first tests the selection through
 * HasSelection, and those that move, add or remove items set ItemIndex again so that it follows
 * the change.
 */
#include "foundation/CheckListHelpers.h"

#include <utility>

#include "platform/Text.h"

namespace kv {

namespace {

// False for -1 and for an index past the end, so callers may index Items without a further check.
bool HasSelection(const CheckList& list) {
  return list.ItemIndex >= 0 && list.ItemIndex < list.Count();
}

}  // namespace

std::string CheckListGetSelected(const CheckList& list) {
  return HasSelection(list) ? list.Items[static_cast<std::size_t>(list.ItemIndex)].text
                            : std::string();
}

void CheckListSetSelected(CheckList& list, const std::string& text) {
  if (!HasSelection(list) || Trim(text).empty()) return;
  list.Items[static_cast<std::size_t>(list.ItemIndex)].text = text;
}

// Refuses only an empty text; one of blanks is inserted, though CheckListSetSelected would ignore
// it.
void CheckListInsert(CheckList& list, const std::string& text, bool checked) {
  if (text.empty()) return;
  const int pos = HasSelection(list) ? list.ItemIndex + 1 : 0;
  list.Items.insert(list.Items.begin() + pos,
                    CheckListItem{text, checked ? CheckState::Checked : CheckState::Unchecked});
  list.ItemIndex = pos;
}

void CheckListDelete(CheckList& list) {
  if (!HasSelection(list)) return;
  const int pos = list.ItemIndex;
  list.Items.erase(list.Items.begin() + pos);
  // Deleting index 2 selects 1; deleting index 0 selects the new first item.
  if (list.Items.empty()) list.ItemIndex = -1;
  else list.ItemIndex = pos > 0 ? pos - 1 : 0;
}

void CheckListMoveUp(CheckList& list) {
  if (!HasSelection(list) || list.ItemIndex == 0) return;
  const auto i = static_cast<std::size_t>(list.ItemIndex);
  std::swap(list.Items[i], list.Items[i - 1]);
  --list.ItemIndex;
}

void CheckListMoveDown(CheckList& list) {
  if (!HasSelection(list) || list.ItemIndex >= list.Count() - 1) return;
  const auto i = static_cast<std::size_t>(list.ItemIndex);
  std::swap(list.Items[i], list.Items[i + 1]);
  ++list.ItemIndex;
}

}  // namespace kv
