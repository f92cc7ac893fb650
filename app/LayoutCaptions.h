#pragma once
// Captions that only the window layout gives: the option controls whose catalogue entry
// has no caption (their text stood in a neighbouring label) and the display fields of
// the pages. The option model keeps its own (empty) captions; the window shows these.
#include <string>
#include <vector>

namespace kv {

// The layout's caption of an option or display field; "" when it has none.
std::string LayoutCaption(const std::string& name);

// A read-only field of a page that shows what the page rules or the run write
// (jobs/state/PageDisplay.h names, or a run-display value).
struct PageDisplayField {
  const char* name;
  const char* page;     // catalogue page it sits on
  const char* caption;  // label caption
  const char* hint = nullptr;
};
const std::vector<PageDisplayField>& DisplayFields();
// The window's caption of an option whose stored caption is not its own (a text that
// belonged to a neighbouring control), or empty.
std::string CaptionOverride(const std::string& name);

}  // namespace kv
