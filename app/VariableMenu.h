#pragma once
// The popup "Variable": the menu of placeholders, text functions, path prefixes and
// internal commands. The button beside an edit sets the menu's Tag to the edit's code
// and opens it; a chosen item goes through menu_var1 (jobs/window/VariableMenu) into
// the edit the Tag names.
#include <QMenu>
#include <functional>
#include <string>

#include "jobs/window/VariableMenu.h"

namespace kv {

class TKARVENOF;

class TVariableMenu : public QMenu
{
  Q_OBJECT

 public:
  explicit TVariableMenu(QWidget* parent = nullptr);

  // The target code; it keeps its value until another button sets it.
  int Tag = 0;
  // The widget of a target control (an option editor, sqlStatement, xEditText), or null.
  std::function<QWidget*(const std::string&)> FindControl;
  // What a path text stands for (getkarvenovar at the run's start time).
  std::function<std::string(const std::string&)> Expand;

  // ShowVariableMenu: the Tag, then the popup at the anchor's client origin.
  void ShowAt(int code, QWidget* anchor);
  // What an item does: menu_var1 with the name and the Tag.
  void Choose(const std::string& name);
  // The item (not a submenu) with this caption, or null.
  QAction* FindItem(const QString& caption) const;

 private:
  void AddNodes(QMenu* menu, const std::vector<VariableMenuNode>& nodes);
};

// One insertion into a widget: a line edit (plain or path insertion), a plain-text
// editor (behind the selection); onlyWhenEmpty skips an edit that holds text.
void InsertIntoWidget(QWidget* widget, const VariableInsertion& insertion,
                      const std::function<std::string(const std::string&)>& expand);

// Creates the window's menu "Variable" and gives every option button edit with a target
// code a button "%" that opens it.
// ownButton answers the index of an edit's own variable button, or -1 for none.
TVariableMenu* WireVariableMenu(TKARVENOF& window, const std::function<int(const std::string&)>& ownButton = {});
// The window's menu (after WireVariableMenu), or null.
TVariableMenu* VariableMenuOf(QWidget* window);
// Whether the button of an edit is the variable button that WireVariableMenu added.
bool IsVariableButton(QWidget* edit, int index);

}  // namespace kv
