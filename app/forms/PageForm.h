#pragma once
// An option page laid out as a form, described as data beside the option catalogue:
// page -> groups -> rows of controls. The page builder (app/MainWindowPages.cpp) makes a
// framed group per FormGroup and places the controls of a row side by side, each with
// its caption label; a page without a form shows its options in catalogue order.
//
// Adding a page: write a function returning its PageForm in a file of its own under
// app/forms/ (see AuswahlForm.cpp), declare it below and add it to the list in
// PageForms.cpp. Every option of the page must be named exactly once (the window tests
// check it).
#include <string>
#include <vector>

namespace kv {

// One control of a row: an option of the catalogue, a display field of the page
// (PageDisplayField), or a widget of the window itself, named with a leading "@" (a
// command button such as "@XUSRCOPY"; the window says which it has). A trailing ">" puts the control's caption to the right of its
// editor: {"MaxErrorsStop", "MaxErrors>"} reads "Ab [100] Fehler, den Auftrag anhalten".
// A trailing "~" shows no caption (it goes to the hint): the row's first caption says
// it, {"JobLastDate", "JobLastTime~"} reads "Letzter Start [15.12.2026] [08:00:00]".
using FormRow = std::vector<std::string>;

enum class GroupKind {
  Rows,
  // A grid: every row holds one control per column named by FormGroup::columns; the
  // row's heading is its entry in FormGroup::rowHeadings, else the caption of its first
  // control; the controls themselves show no caption (the headings say it).
  Grid,
};

struct FormGroup {
  std::string title;       // the frame's heading; empty with a title box or for no frame
  std::string titleBox;    // a check box whose caption is the group's heading: it heads the group
  std::string titleNote;   // what the title box does, shown beside it
  GroupKind kind = GroupKind::Rows;
  std::vector<std::string> columns;      // Grid: the column headings
  std::vector<std::string> rowHeadings;  // Grid: the row headings (optional)
  std::vector<FormRow> rows;
  int column = 0;  // the page column the group stands in (0 left, 1 middle or right, 2 right)
  // A tab of its own: the groups of a column that name a tab share one tab widget, which
  // stands where the first of them would (one part of the job's settings at a time).
  std::string tab;
};

struct PageForm {
  std::string page;  // the catalogue page ("Auswahl")
  std::vector<FormGroup> groups;
};

// The three kinds of group, for the form files. column 1 puts the group in the second
// column of the page, column 2 in a third (for a page of many short rows).
FormGroup Framed(std::string title, std::vector<FormRow> rows, int column = 0);
// Headed by the check box titleBox, with a note on what it does (may be empty).
FormGroup Headed(std::string titleBox, std::string note, std::vector<FormRow> rows, int column = 0);
FormGroup Grid(std::string title, std::vector<std::string> columns, std::vector<FormRow> rows, int column = 0);
FormGroup Grid(std::string title, std::vector<std::string> columns, std::vector<std::string> rowHeadings,
               std::vector<FormRow> rows, int column = 0);

// The group on the tab named tab (FormGroup::tab).
FormGroup OnTab(std::string tab, FormGroup group);

// The control's option or display name without the placement mark.
std::string FormControlName(const std::string& cell);
bool FormLabelRight(const std::string& cell);
bool FormCaptionHidden(const std::string& cell);
bool FormWindowWidget(const std::string& name);

// Every control a form names, in form order (title boxes and grid cells included).
std::vector<std::string> FormControls(const PageForm& form);

const std::vector<PageForm>& PageForms();
// The form of a page, or null when the page has none.
const PageForm* FindPageForm(const std::string& page);

PageForm AuswahlForm();
PageForm EinstellungForm();
PageForm FilterForm();
PageForm PlanungForm();
PageForm MonitorForm();
PageForm AuftragForm();
PageForm MailLoginForm();
PageForm ExternForm();
PageForm HtmlForm();
PageForm DatenForm();

}  // namespace kv
