/*
 * Builds the groups the form functions are made of, reads the placement marks in cell names, and
 * keeps the finished forms for lookup by page. The builders only fill a FormGroup and do not check
 * the names given to them. PageForms makes the forms once, and FindPageForm hands out pointers
 * into that list.
 */
#include "app/forms/PageForm.h"

namespace kv {

FormGroup Framed(std::string title, std::vector<FormRow> rows, int column) {
  FormGroup g;
  g.title = std::move(title);
  g.rows = std::move(rows);
  g.column = column;
  return g;
}

FormGroup OnTab(std::string tab, FormGroup group) {
  group.tab = std::move(tab);
  return group;
}

FormGroup Headed(std::string titleBox, std::string note, std::vector<FormRow> rows, int column) {
  FormGroup g;
  g.titleBox = std::move(titleBox);
  g.titleNote = std::move(note);
  g.rows = std::move(rows);
  g.column = column;
  return g;
}

FormGroup Grid(std::string title, std::vector<std::string> columns, std::vector<FormRow> rows, int column) {
  FormGroup g = Framed(std::move(title), std::move(rows), column);
  g.kind = GroupKind::Grid;
  g.columns = std::move(columns);
  return g;
}

FormGroup Grid(std::string title, std::vector<std::string> columns, std::vector<std::string> rowHeadings,
               std::vector<FormRow> rows, int column) {
  // The types of the third and fourth argument pick the overload without row headings, so this
  // does not call itself.
  FormGroup g = Grid(std::move(title), std::move(columns), std::move(rows), column);
  g.rowHeadings = std::move(rowHeadings);
  return g;
}

// Takes off one mark at most: "MaxErrors>" gives "MaxErrors", while a leading "@" stays.
std::string FormControlName(const std::string& cell) {
  return FormLabelRight(cell) || FormCaptionHidden(cell) ? cell.substr(0, cell.size() - 1) : cell;
}

bool FormLabelRight(const std::string& cell) { return !cell.empty() && cell.back() == '>'; }
bool FormCaptionHidden(const std::string& cell) { return !cell.empty() && cell.back() == '~'; }
bool FormWindowWidget(const std::string& name) { return !name.empty() && name.front() == '@'; }

// Repeated names stay repeated, so a caller can find an option named twice.
std::vector<std::string> FormControls(const PageForm& form) {
  std::vector<std::string> out;
  for (const FormGroup& g : form.groups) {
    if (!g.titleBox.empty()) out.push_back(g.titleBox);
    for (const FormRow& row : g.rows)
      for (const std::string& cell : row) out.push_back(FormControlName(cell));
  }
  return out;
}

const std::vector<PageForm>& PageForms() {
  // One line per page that has a form.
  static const std::vector<PageForm> kForms = {
      AuftragForm(), AuswahlForm(), EinstellungForm(), FilterForm(), MailLoginForm(), PlanungForm(), MonitorForm(),
      ExternForm(), HtmlForm(), DatenForm(),
  };
  return kForms;
}

// The pointer stays valid until the program's statics are destroyed, since the list is const once
// built.
const PageForm* FindPageForm(const std::string& page) {
  for (const PageForm& f : PageForms())
    if (f.page == page) return &f;
  return nullptr;
}

}  // namespace kv
