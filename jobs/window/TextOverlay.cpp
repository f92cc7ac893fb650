/*
 * Settles what a text overlay needs to know without touching a window: how text travels between a
 * control and the overlay, which colouring applies, and how a search step is set up. For the
 * one-line classes, loading and saving are counterpart conversions, and OneLine decides for both
 * whether they apply; other text passes through unchanged.
 */
#include "jobs/window/TextOverlay.h"

#include "foundation/SearchDialogRules.h"

namespace kv {
namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // "¶"

bool OneLine(OverlayTargetClass cls) {
  return cls == OverlayTargetClass::TkvTextEdit || cls == OverlayTargetClass::TkvButtonEdit;
}

}  // namespace

const char* OverlayClassName(OverlayTargetClass cls) {
  switch (cls) {
    case OverlayTargetClass::TkvTextEdit: return "TkvTextEdit";
    case OverlayTargetClass::TkvButtonEdit: return "TkvButtonEdit";
    case OverlayTargetClass::TkvMemo: return "TkvMemo";
    case OverlayTargetClass::TSynEdit: return "TSynEdit";
    case OverlayTargetClass::None: break;
  }
  return "";
}

bool OverlayEdits(OverlayTargetClass cls, bool readOnly) { return cls != OverlayTargetClass::None && !readOnly; }

std::string OverlayLoadText(OverlayTargetClass cls, std::string_view text) {
  if (!OneLine(cls)) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // Both bytes of the sign must match, so another character that begins with \xC2 is copied as
    // it is. Near the end substr yields a shorter piece, which cannot match.
    if (text.substr(i, kPilcrow.size()) == kPilcrow) {
      out += '\n';
      i += kPilcrow.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string OverlaySaveText(OverlayTargetClass cls, std::string_view text) {
  if (!OneLine(cls)) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Steps over the LF of a CR LF pair, so "a\r\nb" becomes "a¶b" with one sign, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += kPilcrow;
    } else if (text[i] == '\n') {
      out += kPilcrow;
    } else {
      out += text[i];
    }
  }
  return out;
}

OverlayColouring OverlayColouringOf(OverlayTargetClass cls) {
  return cls == OverlayTargetClass::TSynEdit ? OverlayColouring::Sql : OverlayColouring::Batch;
}

SearchStepOptions BuildSearchStepOptions(const TextSearchState& state, bool replace, bool backwards,
                                         bool searchFromCaret) {
  SearchStepOptions o;
  // The three flags go together: a replacing step also asks for all matches and for the prompt, a
  // plain search for none of them.
  o.replace = o.replaceAll = o.prompt = replace;
  o.backwards = backwards;
  o.matchCase = state.caseSensitive;
  o.entireScope = !searchFromCaret;
  o.selectedOnly = state.selectedOnly;
  o.wholeWord = state.wholeWords;
  return o;
}

bool SearchActionEnabled(SearchAction action, const SearchEditorState& editor, const TextSearchState& state) {
  if (!editor.enabled) return false;
  switch (action) {
    case SearchAction::Find: return true;
    case SearchAction::FindNext:
    // Repeating a search needs a text from an earlier one; Find above does not.
    case SearchAction::FindPrevious: return !state.searchText.empty();
    case SearchAction::Replace: return !editor.readOnly;
  }
  return false;
}

bool AskBeforeReplace(std::string_view searchText, std::string_view replaceText) { return searchText != replaceText; }

}  // namespace kv
