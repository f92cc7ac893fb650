#pragma once
// A list of items with a three-state check mark and a selected item: the job list,
// folder lists and weekday or month sets.
#include <string>
#include <vector>

namespace kv {

enum class CheckState { Unchecked = 0, Checked = 1, Grayed = 2 };

struct CheckListItem {
  std::string text;
  CheckState state = CheckState::Unchecked;
  bool operator==(const CheckListItem&) const = default;
};

struct CheckList {
  std::string Name;
  std::vector<CheckListItem> Items;
  int ItemIndex = -1;  // the selected item, -1 for none
  bool AllowGrayed = true;

  int Count() const { return static_cast<int>(Items.size()); }
  bool Checked(int i) const { return Items.at(static_cast<std::size_t>(i)).state == CheckState::Checked; }
  CheckState State(int i) const { return Items.at(static_cast<std::size_t>(i)).state; }
  void SetState(int i, CheckState s) { Items.at(static_cast<std::size_t>(i)).state = s; }
  void Clear() {
    Items.clear();
    ItemIndex = -1;
  }
  int Add(std::string text, CheckState s = CheckState::Unchecked) {
    Items.push_back({std::move(text), s});
    return Count() - 1;
  }
  bool operator==(const CheckList&) const = default;
};

}  // namespace kv
