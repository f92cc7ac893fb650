#pragma once
// The variable menu without its window: which edit a target code names and how it
// receives a text, what an item inserts (menu_var1), the groups of the external-program
// edits for internal commands, and the text and caret an edit has after an insertion.
// Texts are UTF-8; carets and selections are byte positions (0-based).
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class VarInsertKind {
  None,
  Path,     // InsertVarAtCaret
  Plain,    // InsertTextAtCaret
  Memo,     // InsertVarIntoMemo
  SynEdit,  // InsertVarIntoSynEdit
};

struct VariableTarget {
  int code = 0;
  const char* control = "";
  VarInsertKind kind = VarInsertKind::None;
};
// The target of a code; kind None (and an empty control) for 0, 27, 30, 31 and every
// number without an edit.
VariableTarget VariableTargetOf(int code);
// The code whose target is the control (0 when it has none).
int VariableCodeOf(std::string_view control);
// Every code with an edit, in ascending order.
const std::vector<VariableTarget>& VariableTargets();

// One insertion menu_var1 asks for.
struct VariableInsertion {
  std::string control;
  std::string text;
  VarInsertKind kind = VarInsertKind::None;
  // Only when the edit's text is empty (the parameter templates and defaults).
  bool onlyWhenEmpty = false;
  bool operator==(const VariableInsertion&) const = default;
};
// What choosing an item with this name inserts for the target code (empty: nothing).
std::vector<VariableInsertion> menu_var1(std::string_view name, int code);

// An edit's text with its caret and selection.
struct EditState {
  std::string text;
  size_t selStart = 0;
  size_t selLength = 0;
};
// InsertTextAtCaret: in front of the selection, which stays; the caret behind the text.
EditState InsertTextAtCaret(const EditState& edit, std::string_view text);
// InsertVarAtCaret: expansion is what the text stands for (getkarvenovar). An absolute
// expansion or a blank edit takes the text as its whole text, caret at the end;
// otherwise a separator and the text go in at the caret and doubled separators are
// reduced to one, except the two that begin a network path. The separator is "\" when
// the edit's text uses "\" and no "/", else "/".
EditState InsertVarAtCaret(const EditState& edit, std::string_view text, std::string_view expansion);
// InsertVarIntoMemo / InsertVarIntoSynEdit: behind the selection, which stays; the caret
// behind the text.
EditState InsertBehindSelection(const EditState& edit, std::string_view text);
// Whether an expanded text names an absolute path ("x:...", "\\...", "/...").
bool IsAbsoluteExpansion(std::string_view expansion);

// The variable menu's items as data: a submenu has children and no name; an item
// passes its name to menu_var1; a name-less item without children does nothing.
struct VariableMenuNode {
  std::string caption;
  std::string name;
  std::string hint;
  std::vector<VariableMenuNode> children;
  // A heading inside a submenu (no item).
  bool heading = false;
};
// The ten submenus of the popup Variable in menu order.
const std::vector<VariableMenuNode>& VariableMenuTree();
// The first item (depth-first) whose caption is the text, or null.
const VariableMenuNode* FindVariableMenuItem(std::string_view caption);

}  // namespace kv
