#pragma once
// The rules of the text and SQL editor overlay that need no window: which editors it
// edits, how their text is loaded and written back ("¶" of the one-line editors against
// line breaks), the colouring it uses, and the search options of one search step.
#include <string>
#include <string_view>

namespace kv {

// The class of the edited control, as the overlay notes it.
enum class OverlayTargetClass { None, TkvTextEdit, TkvButtonEdit, TkvMemo, TSynEdit };
const char* OverlayClassName(OverlayTargetClass cls);
// A one-line editor that is read-only, or any other kind, is not edited.
bool OverlayEdits(OverlayTargetClass cls, bool readOnly);

// The text the overlay shows: every "¶" of a one-line editor a line break ("\n").
std::string OverlayLoadText(OverlayTargetClass cls, std::string_view text);
// The text written back: every line break (CR LF, LF, CR) of a one-line editor a "¶".
std::string OverlaySaveText(OverlayTargetClass cls, std::string_view text);

enum class OverlayColouring { Batch, Sql };
OverlayColouring OverlayColouringOf(OverlayTargetClass cls);

// What the overlay notes while it is open.
struct TextOverlayTarget {
  std::string name;
  OverlayTargetClass cls = OverlayTargetClass::None;
  bool open() const { return cls != OverlayTargetClass::None; }
};

// The search options of one SearchReplaceStep.
struct SearchStepOptions {
  bool replace = false;
  bool replaceAll = false;
  bool prompt = false;
  bool backwards = false;
  bool matchCase = false;
  bool entireScope = true;  // the whole text, not from the caret
  bool selectedOnly = false;
  bool wholeWord = false;
};
struct TextSearchState;
SearchStepOptions BuildSearchStepOptions(const TextSearchState& state, bool replace, bool backwards,
                                         bool searchFromCaret);

// The search actions of the SQL editor and the overlay (actSearch "&Find...",
// actSearchNext "Find &next", actSearchPrev "Find &previous", actSearchReplace
// "&Replace...") and when each can be chosen: all of them need an editor to work on that
// takes input (the overlay's, else the SQL editor; none while a run locks it); the next
// and previous match a search text given before; a replacement an editor that may be
// changed.
enum class SearchAction { Find, FindNext, FindPrevious, Replace };
struct SearchEditorState {
  bool enabled = false;
  bool readOnly = false;
};
bool SearchActionEnabled(SearchAction action, const SearchEditorState& editor, const TextSearchState& state);

// The confirmation of one replacement: equal texts are skipped without asking.
bool AskBeforeReplace(std::string_view searchText, std::string_view replaceText);

}  // namespace kv
