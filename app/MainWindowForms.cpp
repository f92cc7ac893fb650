// The option pages laid out by their forms (app/forms/): a framed group per FormGroup,
// its rows side by side (FormRowLayout) or as a grid under column and row headings.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <map>

#include "app/FormRowLayout.h"
#include "app/LayoutCaptions.h"
#include "app/MainWindow.h"
#include "app/OptionPageLayout.h"
#include "app/forms/PageForm.h"
#include "controls/kvlbledt.h"
#include "jobs/window/PageRules.h"
#include "foundation/ui/QtText.h"

namespace kv {

QWidget* TKARVENOF::FormCommandButton(const std::string& name, QWidget* parent) {
  // The login copies of the page rules (their captions say what they copy where), the
  // test mail, which sends what a run would, and the mail settings file.
  const std::map<std::string, std::pair<const char*, std::function<void()>>> buttons = {
      {"XUSRCOPY", {"Anmeldung des Quellordners für die anderen Ordner übernehmen", [this] { XUSRCOPYButtonClick(app_); }}},
      {"AUSRCOPY", {"Anmeldung des Quellordners für die anderen Ordner übernehmen", [this] { AUSRCOPYButtonClick(app_); }}},
      {"MailSenden", {"Test E-Mail senden", [this] { MailSendenClick(); }}},
      {"OptMailLoad", {"Mail laden", [this] { Action("OptMailLoad")->trigger(); }}},
      {"OptMailSave", {"Mail speichern", [this] { Action("OptMailSave")->trigger(); }}},
  };
  auto it = buttons.find(name);
  if (it == buttons.end()) return HtmlStepButton(name, parent);
  auto* b = new QPushButton(QString::fromUtf8(it->second.first), parent);
  b->setObjectName(Q(name));
  if (QAction* a = Action(name)) b->setToolTip(a->toolTip());
  connect(b, &QPushButton::clicked, this, it->second.second);
  hideRunWidgets_.push_back(b);
  return b;
}

QWidget* TKARVENOF::BuildFormGrid(const FormGroup& g, QWidget* frame, const EditorMaker& editorOf) {
  auto* grid = new QWidget(frame);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(12);
  layout->setVerticalSpacing(2);
  for (std::size_t c = 0; c < g.columns.size(); ++c)
    layout->addWidget(new QLabel(Q(g.columns[c]), grid), 0, static_cast<int>(c) + 1, Qt::AlignHCenter);
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    const FormRow& cells = g.rows[r];
    if (cells.empty()) continue;
    const Option* first = app_.Session.Model().Find(FormControlName(cells.front()));
    QString text = first ? Q(OptionBinder::ShownCaption(*first)) : QString();
    if (r < g.rowHeadings.size()) text = Q(g.rowHeadings[r]);
    auto* heading = new QLabel(text, grid);
    // Long headings wrap, so the grid fits a page column.
    heading->setWordWrap(true);
    heading->setMinimumWidth(160);
    heading->setMaximumWidth(230);
    layout->addWidget(heading, static_cast<int>(r) + 1, 0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string name = FormControlName(cells[c]);
      if (QWidget* box = editorOf(name, grid)) {
        const int column = static_cast<int>(c) + 1;
        if (qobject_cast<QCheckBox*>(box)) {
          layout->addWidget(box, static_cast<int>(r) + 1, column, Qt::AlignHCenter);
        } else {
          layout->addWidget(box, static_cast<int>(r) + 1, column);
          layout->setColumnStretch(column, 1);
        }
        binder_->SetCaptionRole(name, CaptionRole::Hidden);
      }
    }
  }
  // Check boxes keep together at the left; text columns take the width.
  bool stretches = false;
  for (int c = 1; c <= static_cast<int>(g.columns.size()); ++c) stretches = stretches || layout->columnStretch(c) > 0;
  if (!stretches) layout->setColumnStretch(static_cast<int>(g.columns.size()) + 1, 1);
  return grid;
}

QWidget* TKARVENOF::BuildFormGroup(const FormGroup& g, const std::string& page) {
  auto* frame = new QGroupBox(Q(g.title));
  frame->setObjectName(Q("Group_" + (g.titleBox.empty() ? g.title : g.titleBox)));
  auto* rows = new QVBoxLayout(frame);
  // Close rows and narrow frame margins: a page's groups fit the window's height.
  rows->setSpacing(2);
  rows->setContentsMargins(8, 4, 8, 6);
  const EditorMaker editorOf = [&](const std::string& name, QWidget* parent) -> QWidget* {
    if (FormWindowWidget(name)) return FormCommandButton(name.substr(1), parent);
    for (const PageDisplayField& f : DisplayFields())
      if (name == f.name && page == f.page) return AddDisplayField(f, parent);
    Option* o = app_.Session.Model().Find(name);
    return o ? binder_->CreateEditor(*o, parent) : nullptr;
  };
  if (!g.titleBox.empty()) {
    auto* row = new QWidget(frame);
    auto* layout = new FormRowLayout(row);
    if (QWidget* box = editorOf(g.titleBox, row)) {
      layout->AddControl(box);
      binder_->SetCaptionRole(g.titleBox, CaptionRole::GroupTitle);
    }
    // A long note is a sentence of its own: it wraps under the title box instead of
    // widening the page.
    const bool longNote = g.titleNote.size() > 60;
    QLabel* note = nullptr;
    if (!g.titleNote.empty()) {
      note = new QLabel(Q(g.titleNote), longNote ? static_cast<QWidget*>(frame) : row);
      note->setObjectName(Q(g.titleBox + "Note"));
      if (longNote) {
        note->setWordWrap(true);
        note->setContentsMargins(22, 0, 0, 0);
      } else {
        layout->AddControl(note);
      }
    }
    rows->addWidget(row);
    if (note && longNote) rows->addWidget(note);
  }
  if (g.kind == GroupKind::Grid) {
    rows->addWidget(BuildFormGrid(g, frame, editorOf));
    return frame;
  }
  std::vector<FormRowLayout*> layouts;
  for (const FormRow& cells : g.rows) {
    auto* row = new QWidget(frame);
    auto* layout = new FormRowLayout(row);
    for (const std::string& cell : cells) {
      QWidget* w = editorOf(FormControlName(cell), row);
      if (!w) continue;
      if (FormLabelRight(cell))
        if (auto* e = dynamic_cast<LabelledEditor*>(w)) e->SetLabelPosition(TxLabelPos::lpRightCenter);
      if (FormCaptionHidden(cell)) binder_->SetCaptionRole(FormControlName(cell), CaptionRole::Hidden);
      layout->AddControl(w);
    }
    layouts.push_back(layout);
    rows->addWidget(row);
  }
  // The first editors of the rows stand in one column.
  int lead = 0;
  for (FormRowLayout* l : layouts) lead = std::max(lead, l->FirstLabelRoom());
  for (FormRowLayout* l : layouts) {
    l->SetLead(lead);
    // What a heading box governs stands under it.
    if (!g.titleBox.empty()) l->SetIndent(22);
  }
  return frame;
}

QWidget* TKARVENOF::BuildForm(const PageForm& form, const std::vector<Option*>& pageOptions) {
  auto* holder = new QWidget;
  holder->setObjectName(Q("Form_" + form.page));
  auto* outer = new QVBoxLayout(holder);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* columns = new QHBoxLayout;
  columns->setObjectName(QStringLiteral("FormColumns"));
  columns->setSpacing(10);
  constexpr int kColumns = 3;
  QVBoxLayout* column[kColumns] = {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
  bool used[kColumns] = {false, false, false};
  QTabWidget* tabs[kColumns] = {nullptr, nullptr, nullptr};
  for (const FormGroup& g : form.groups) {
    const int c = std::clamp(g.column, 0, kColumns - 1);
    used[c] = true;
    if (g.tab.empty()) {
      column[c]->addWidget(BuildFormGroup(g, form.page));
      continue;
    }
    if (!tabs[c]) {
      tabs[c] = new QTabWidget(holder);
      tabs[c]->setObjectName(Q("Tabs_" + form.page + "_" + std::to_string(c)));
      column[c]->addWidget(tabs[c]);
    }
    // Groups naming the same tab stand on it one under the other.
    int at = -1;
    for (int t = 0; t < tabs[c]->count(); ++t)
      if (tabs[c]->tabText(t) == Q(g.tab)) at = t;
    if (at < 0) {
      auto* tab = new QWidget(tabs[c]);
      auto* box = new QVBoxLayout(tab);
      box->setContentsMargins(4, 4, 4, 4);
      box->addStretch(1);
      at = tabs[c]->addTab(tab, Q(g.tab));
    }
    auto* box = static_cast<QVBoxLayout*>(tabs[c]->widget(at)->layout());
    box->insertWidget(box->count() - 1, BuildFormGroup(g, form.page));
  }
  for (int c = 0; c < kColumns; ++c) {
    column[c]->setSpacing(6);
    column[c]->addStretch(1);
    if (used[c]) columns->addLayout(column[c], 1);
    else delete column[c];
  }
  outer->addLayout(columns);

  // An option the form does not name (a newer catalogue entry) is still there.
  const std::vector<std::string> named = FormControls(form);
  OptionPageLayout* rest = nullptr;
  auto restLayout = [&] {
    if (!rest) {
      auto* more = new QGroupBox(QStringLiteral("Weitere"), holder);
      more->setObjectName(QStringLiteral("Group_Weitere"));
      rest = new OptionPageLayout(more);
      outer->addWidget(more);
    }
    return rest;
  };
  auto isNamed = [&](const std::string& n) { return std::find(named.begin(), named.end(), n) != named.end(); };
  for (Option* o : pageOptions) {
    // The job list is the window's own panel.
    if (isNamed(o->Name()) || o->Kind() == OptionKind::JobList) continue;
    OptionPageLayout* l = restLayout();
    if (QWidget* editor = binder_->CreateEditor(*o, l->parentWidget())) l->AddEditor(editor);
  }
  for (const PageDisplayField& f : DisplayFields()) {
    if (form.page != f.page || isNamed(f.name)) continue;
    OptionPageLayout* l = restLayout();
    l->AddEditor(AddDisplayField(f, l->parentWidget()));
  }
  return holder;
}

}  // namespace kv
