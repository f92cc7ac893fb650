#pragma once
// The option page "Extern": its program lines' buttons (choose a file, the variable
// menu, show the expanded line, run the line now), the overview fields of the job page
// and the hint that turns a wait time into minutes and hours. No widgets: the window
// routes button clicks and hints here and paints what the page display holds.
#include <functional>
#include <string>
#include <vector>

namespace kv {

class PageDisplay;
class RunContext;

// One program line of the page: its edits, run options and variable-menu tags.
struct ExternLineSpec {
  const char* program;
  const char* params;
  const char* protocol;
  const char* wait;
  const char* end;
  const char* seconds;
  int programTag, paramsTag, protocolTag;
  const char* overview;  // the job page's read-only copy ("" for the per-file lines)
};

// XPRV, XPRN, APRV, APRN, APVDPR, APNDPR.
const std::vector<ExternLineSpec>& ExternLines();

// "Wartezeit ... 90 Sek. | 1,5 Min. |0,025 Std." for XPZ and APZ; every other hint as it is.
std::string WaitTimeHint(const std::string& control, const std::string& hint, long long seconds);

class ExternPage {
 public:
  // The page display of the window's pages, and the run the buttons expand and run in.
  ExternPage(PageDisplay& pages, RunContext& run);

  // The overview fields follow their program and parameter edits (raw texts).
  void Wire();
  // A button of one of the page's edits; false when the edit is not the page's.
  bool ButtonClick(const std::string& edit, int button);
  // The index of an edit's "Variable einfügen" button; -1 for an edit not of this page.
  int VariableButton(const std::string& edit) const;
  // ApplicationEvents1ShowHint: the system memo notes the control; XPZ and APZ get
  // their value in seconds, minutes and hours.
  std::string ShowHint(const std::string& control, const std::string& hint);

  // The variable menu's target (the Tag of the menu "Variable"), set by the buttons.
  int VariableTag = 0;
  // Opens the variable menu at the edit (the window).
  std::function<void(const std::string& edit)> OnVariableMenu;

  // The line's parts expanded, one word per line (the box of "show the expanded line").
  std::string ExpandedLineText(const ExternLineSpec& line);

 private:
  void ChooseFile(const std::string& edit);
  void VariableMenu(const std::string& edit, int tag);
  void RunNow(const ExternLineSpec& line);
  void UpdateOverview(const ExternLineSpec& line);

  PageDisplay& pages_;
  RunContext& engine_;
};

}  // namespace kv
