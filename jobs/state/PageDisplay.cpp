/*
 * Holds the display state of the option pages and reports changes through OnChanged. Each setter
 * returns early when nothing changed, and otherwise stores the new value before it calls Notify,
 * so a handler that reads back sees the new state.
 */
#include "jobs/state/PageDisplay.h"

namespace kv {

const std::string& PageDisplay::Text(std::string_view field) const {
  static const std::string kEmpty;
  auto it = texts_.find(field);
  return it == texts_.end() ? kEmpty : it->second;
}

void PageDisplay::SetText(std::string_view field, std::string text) {
  auto it = texts_.find(field);
  if (it != texts_.end() && it->second == text) return;
  // A field set for the first time is stored and reported even with an empty text, although Text
  // already returned an empty string for it.
  if (it == texts_.end()) it = texts_.emplace(std::string(field), std::string()).first;
  it->second = std::move(text);
  Notify(it->first);
}

void PageDisplay::SetMode(Rgb color, int image) {
  if (color == modeColor_ && image == modeImage_) return;
  modeColor_ = color;
  modeImage_ = image;
  Notify("Panel1");
}

void PageDisplay::SetPasswordsShown(bool shown) {
  if (shown == passwordsShown_) return;
  passwordsShown_ = shown;
  Notify("Passwords");
}

void PageDisplay::SetJobSelector(std::vector<std::string> items, int index) {
  if (items == selectorItems_ && index == selectorIndex_) return;
  selectorItems_ = std::move(items);
  selectorIndex_ = index;
  Notify("Auftragsauswahl");
}

void PageDisplay::Notify(const std::string& field) {
  if (OnChanged) OnChanged(field);
}

}  // namespace kv
