// The pages of the main window: one tab per catalogue page, laid out by its form
// (app/forms/) or, without one, its options in catalogue order (sub-pages as framed
// groups); the job list on "Auftrag", the folder list on "Filter", the plan of the
// automatic mode on "Planung", the display fields, the log book and the version
// listing; and what the pages paint from the page rules' display state.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FormColumns.h"
#include "app/LayoutCaptions.h"
#include "app/MainWindow.h"
#include "app/MonitorTestBox.h"
#include "app/DataPanel.h"
#include "app/OptionPageLayout.h"
#include "app/PdfPanel.h"
#include "app/forms/PageForm.h"
#include "controls/kvlbledt.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobListCommands.h"
#include "jobs/options/OptionCatalog.h"
#include "jobs/window/PageRules.h"
#include "tasks/programs/ExternPage.h"
#include "foundation/ui/QtText.h"

namespace kv {

// A button of the job list and the folder list: its command, caption and hint.
struct ListButton {
  const char* name;
  const char* caption;
  const char* hint;
  // A plain function pointer, so a row can name any list command taking just the application
  // state. RunListCommand drops the returned status and repaints both lists afterwards.
  Status (*command)(AppState&);
};

namespace {

// In the order of the lists' tool bar; each works on the list of the page shown.
const ListButton kListButtons[] = {
    {"JobListEntryNew", "Neu", "Neuen Eintrag anlegen", &JobListEntryNewClick},
    {"A_ListeAdd", "kopieren", "Aktuellen Eintrag kopieren und hinzufügen", &A_ListeAddExecute},
    {"A_ListeDel", "löschen", "Eintrag löschen", &A_ListeDelExecute},
    {"A_ListeUp", "nach oben", "Eintrag nach oben verschieben", &A_ListeUpExecute},
    {"A_ListeDown", "nach unten", "Eintrag nach unten verschieben", &A_ListeDownExecute},
    {"A_ListeSave", "Übernehmen", "Aktuelle Eintragsbeschreibung in Liste übernehmen", &A_ListeSaveExecute},
};

// The catalogue page of an option: the part before " / ", and the sub-page after it.
std::pair<std::string, std::string> SplitPage(const std::string& page) {
  // Cuts at the first separator and skips its three characters, so "A / B / C" gives "A" and "B /
  // C". A name without the separator comes back whole with an empty sub-page, which BuildPages
  // reads as the page's own options.
  const std::size_t sep = page.find(" / ");
  if (sep == std::string::npos) return {page, {}};
  return {page.substr(0, sep), page.substr(sep + 3)};
}

// The name serves twice: as the object name of the memo and as its key in memos_. The caption is
// just the text on the tab.
struct MemoPage {
  const char* name;
  const char* caption;
};

// The order here is the order of the tabs in the log book. BuildLogPages picks out "dxMemoSystem"
// by its name to put a read button above it, so that name has to stay the same in both places.
constexpr MemoPage kMemoPages[] = {
    {"dxMemoAll", "  Zusammenfassung"}, {"dxMemoErr", "Fehler"}, {"dxMemoDir", "Ordner"},
    {"dxMemoFile", "Dateien"},          {"dxMemoExt", "Extern"}, {"dxMemoHtml", "Html"},
    {"dxMemoSql", "SQL"},               {"dxMemoMonitor", "Monitor"}, {"dxMemoSystem", "System"},
};

constexpr const char* kHistoryPage = "Historie";

// A login's user and password follow its switch ("XAQ", "XAQU", "XAQP").
std::vector<Option*> LoginOrder(std::vector<Option*> in) {
  // Reorders without dropping or doubling: an option goes to the output when it is marked in
  // placed, and the outer loop passes over whatever was pulled forward earlier. {XAQ, B, XAQP,
  // XAQU} with XAQ a check box becomes {XAQ, XAQU, XAQP, B}.
  std::vector<Option*> out;
  std::vector<bool> placed(in.size(), false);
  // Gives the index of the first option not yet placed whose name is the base plus one letter.
  // Index 0 is a valid find, so "none" has to be -1.
  auto follower = [&](const std::string& base, char suffix) {
    for (std::size_t j = 0; j < in.size(); ++j)
      if (!placed[j] && in[j]->Name() == base + suffix) return static_cast<int>(j);
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (placed[i]) continue;
    placed[i] = true;
    out.push_back(in[i]);
    // Just a check box pulls its followers forward. A user or password option that stands ahead of
    // its switch in the catalogue has been placed by then and stays where it is.
    if (!in[i]->IsCheckBox()) continue;
    for (char suffix : {'U', 'P'})
      if (int j = follower(in[i]->Name(), suffix); j >= 0) {
        placed[static_cast<std::size_t>(j)] = true;
        out.push_back(in[static_cast<std::size_t>(j)]);
      }
  }
  return out;
}

// The result is both object name and key in memos_. The default branch would also answer for
// Manual, but BuildVersionPages does not ask for that one, since the manual is shown in a PdfPanel
// instead of a memo.
const char* VersionTabMemo(TKARVENOF::VersionTab tab) {
  switch (tab) {
    case TKARVENOF::VersionTab::UsageNotes: return "Nutzunginfo";
    case TKARVENOF::VersionTab::ShortGuide: return "Benutzerinfo";
    default: return "VersionInfo";
  }
}

const char* VersionTabCaption(TKARVENOF::VersionTab tab) {
  switch (tab) {
    case TKARVENOF::VersionTab::UsageNotes: return "Hinweise";
    case TKARVENOF::VersionTab::ShortGuide: return "Kurzanleitung";
    case TKARVENOF::VersionTab::Manual: return "Handbuch";
    default: return "Version";
  }
}

// A form that scrolls on its own beside what keeps the page's height; never sideways.
QScrollArea* OwnScroll(QWidget* form, const char* name, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QString::fromUtf8(name));
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(form);
  // With the sideways scroll bar switched off, whatever does not fit in width could not be
  // reached. The minimum therefore covers the form's own minimum, the vertical scroll bar beside
  // it and 4 pixels to spare.
  area->setMinimumWidth(form->minimumSizeHint().width() + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
  return area;
}

// "verschieben": what the two move buttons beside it do.
QLabel* MoveLabel(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("verschieben"), parent);
  label->setObjectName(QStringLiteral("ListeVerschieben"));
  return label;
}

// Hands back the frame and, through the reference, the layout that takes the editors. The frame
// has no parent yet; it gets one when the caller adds it to the page's box.
QWidget* Framed(const std::string& title, OptionPageLayout*& layout) {
  auto* group = new QGroupBox(Q(title));
  layout = new OptionPageLayout(group);
  return group;
}

}  // namespace

// Makes the field and enters it in displays_ under its name; placing it in a layout is left to the
// caller. The map holds a plain pointer while the parent widget owns the field, and a second field
// of the same name would take over the entry.
TkvTextEdit* TKARVENOF::AddDisplayField(const PageDisplayField& field, QWidget* parent) {
  auto* f = new TkvTextEdit(parent);
  f->SetName(QString::fromUtf8(field.name));
  f->SetTag(-1);
  f->SetReadOnly(true);
  f->SetLabelCaption(QString::fromUtf8(field.caption));
  if (field.hint) f->setToolTip(QString::fromUtf8(field.hint));
  displays_[field.name] = f;
  return f;
}

// Works on editors the binder already has, so the pages must be built first. An option without an
// editor, or with one that is not a button edit, is passed over.
void TKARVENOF::BuildExternButtons() {
  auto buttons = [this](const char* name, std::vector<std::pair<const char*, const char*>> captions) {
    auto* edit = qobject_cast<TkvButtonEdit*>(binder_->Editor(name));
    if (!edit) return;
    // Button 0 is there already (an ellipsis).
    for (std::size_t i = 0; i < captions.size(); ++i) {
      // The first caption goes on the existing button 0; the others are appended, and the index
      // returned by AddButton tells which button gets the hint. The position in the list is thus
      // the button's index, and code that handles clicks by index depends on this order.
      const int index = i == 0 ? 0 : edit->AddButton(QString::fromUtf8(captions[i].first));
      if (i == 0) edit->SetButtonCaption(0, QString::fromUtf8(captions[0].first));
      edit->Button(index)->setToolTip(QString::fromUtf8(captions[i].second));
    }
  };
  for (const ExternLineSpec& l : ExternLines()) {
    buttons(l.program, {{"\u2026", "Programm auswählen"}, {"%", "Variable einfügen"}, {"\u25B6", "Programm starten"}});
    // Looks at the first character, so overview must not be null, though it may be empty. With an
    // overview the parameter line has two buttons and "%" is button 0; without one "D" comes first
    // and "%" moves to button 1.
    if (*l.overview)
      buttons(l.params, {{"%", "Variable einfügen"}, {"?", "Zeile aufgelöst anzeigen"}});
    else
      buttons(l.params, {{"D", std::string(l.params) == "APVDPP" ? "Datenfunktion mit jeder Datei ausführen"
                                                                     : "Datenfunktion mit jeder Datei aufrufen"},
                         {"%", "Variable einfügen"},
                         {"?", "Zeile aufgelöst anzeigen"}});
    buttons(l.protocol, {{"\u2026", "Datei/Ordner auswählen"}, {"%", "Variable einfügen"}, {"?", "Dateiname aufgelöst anzeigen"}});
  }
}

// Groups the catalogue's options by page, builds a tab for each page, then appends the log book
// and the version pages. binder_ and autoMode_ must exist before the call, as the forms and the
// monitors' test box use them. It creates a new tab widget each time, so it is meant to run once.
void TKARVENOF::BuildPages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  setCentralWidget(PageControl1);

  // The options of every page and sub-page, in catalogue order.
  std::vector<std::string> pageOrder;
  // The maps sort by name, so the catalogue's order is kept in the vectors: pageOrder for the tabs
  // and the lists in here for the sub-pages. An empty sub-page name stands for the options
  // directly on the page.
  std::map<std::string, std::vector<std::string>> subOrder;
  std::map<std::string, std::vector<Option*>> options;
  for (const OptionSpec& entry : OptionCatalog::Instance().Specs()) {
    const auto [page, sub] = SplitPage(entry.page);
    if (std::find(pageOrder.begin(), pageOrder.end(), page) == pageOrder.end()) pageOrder.push_back(page);
    auto& subs = subOrder[page];
    if (std::find(subs.begin(), subs.end(), sub) == subs.end()) subs.push_back(sub);
    // Filed under the full catalogue name, sub-page included, and as a pointer to the session's
    // own option. The options must therefore stay at their addresses while the pages are built
    // from them.
    options[entry.page].push_back(&app_.Session.Opt(entry.name));
  }

  for (const std::string& page : pageOrder) {
    // Created without a parent: addTab below hands it to the tab widget, and setWidget hands the
    // inner widget to the scroll area. pages_ keeps just a pointer for lookups by page name.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setObjectName(Q("TS_" + page));
    auto* inner = new QWidget;
    inner->setObjectName(Q("SB_" + page));
    auto* box = new QVBoxLayout(inner);
    box->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(inner);
    pages_[page] = scroll;
    PageControl1->addTab(scroll, Q(page));

    if (page == "Filter") box->addWidget(BuildFolderPanel());
    if (const PageForm* form = FindPageForm(page)) {
      std::vector<Option*> pageOptions;
      for (const std::string& sub : subOrder[page]) {
        // Puts together again what SplitPage took apart. The separator must be the same in both,
        // or the lookup would quietly create an empty list and the sub-page's options would be
        // absent from the form.
        const auto& opts = options[sub.empty() ? page : page + " / " + sub];
        pageOptions.insert(pageOptions.end(), opts.begin(), opts.end());
      }
      // This page and "Daten" leave the loop early with continue. The stretch at the loop's end
      // would otherwise share the height with the row, which is to fill the page by itself.
      if (page == "Auftrag") {
        // The job list on the left with its buttons under it, always in view; the job's
        // form beside it scrolls on its own where the window is low.
        auto* top = new QHBoxLayout;
        top->addWidget(BuildJobPanel(), 1);
        QWidget* formWidget = BuildForm(*form, pageOptions);
        // The description is a few lines here; the text overlay (F2) has room for more.
        if (QWidget* info = binder_->Editor("AuftragInfo")) info->setFixedHeight(80);
        top->addWidget(OwnScroll(formWidget, "SB_AuftragForm", inner), 2);
        box->addLayout(top, 1);
        StackWhenNarrow(top, scroll);
        continue;
      } else if (page == "Daten") {
        // The form scrolls on its own at the left, so the buttons, the statement editor
        // and the result grid at the right (BuildDataPanel) keep the page's height.
        auto* top = new QHBoxLayout;
        top->addWidget(OwnScroll(BuildForm(*form, pageOptions), "SB_DatenForm", inner), 2);
        auto* work = new QWidget(inner);
        // Left empty here. BuildDataPanel later finds this widget by its object name and adds its
        // panel to the layout set below, so the name and the layout must both be in place by then.
        work->setObjectName(QStringLiteral("DatenArbeit"));
        auto* workBox = new QVBoxLayout(work);
        workBox->setContentsMargins(0, 0, 0, 0);
        top->addWidget(work, 3);
        box->addLayout(top, 1);
        StackWhenNarrow(top, scroll);
        continue;
      } else {
        QWidget* formWidget = BuildForm(*form, pageOptions);
        box->addWidget(formWidget);
        for (QBoxLayout* columns : formWidget->findChildren<QBoxLayout*>(QStringLiteral("FormColumns")))
          StackWhenNarrow(columns, scroll);
        // The monitors' test box under their options, as high as the page allows.
        if (page == "Monitor") {
          // The box keeps to the automatic mode it is given here, which is why autoMode_ has to be
          // there before the pages. ReportIdleMonitorAfterSave checks the pointer before it
          // refreshes the box.
          monitorTest_ = new MonitorTestBox(*autoMode_, inner);
          box->addWidget(monitorTest_, 1);
          continue;
        }
        // The plan under the job's schedule, in the right column, where there is room.
        if (page == "Planung") {
          auto* columns = formWidget->findChild<QBoxLayout*>(QStringLiteral("FormColumns"));
          // Each step may come out null: no column layout, fewer than two columns, or a second
          // item that is no box layout. In all these cases the plan goes below the form. Otherwise
          // it is inserted ahead of the right column's last item; in an empty column the index is
          // -1, which Qt takes as append.
          QLayoutItem* item = columns && columns->count() > 1 ? columns->itemAt(1) : nullptr;
          if (auto* right = item ? qobject_cast<QBoxLayout*>(item->layout()) : nullptr)
            right->insertWidget(right->count() - 1, BuildPlanView());
          else
            box->addWidget(BuildPlanView());
        }
      }
      // The browser panel takes the spare height in place of the stretch. The same branch stands
      // again below for a page without a form, so a change to one belongs in the other as well.
      if (page == "Html") {
        box->addWidget(BuildHtmlPanel(), 1);
        continue;
      }
      box->addStretch(1);
      continue;
    }
    // A page without a form: its options in catalogue order, sub-pages framed, then its
    // display fields.
    for (const std::string& sub : subOrder[page]) {
      const std::string key = sub.empty() ? page : page + " / " + sub;
      OptionPageLayout* layout = nullptr;
      QWidget* holder = nullptr;
      if (sub.empty()) {
        holder = new QWidget;
        layout = new OptionPageLayout(holder);
      } else {
        holder = Framed(sub, layout);
      }
      holder->setObjectName(Q("Box_" + key));
      // The login order is applied here only, where no form decides the places; the forms receive
      // their options in catalogue order. An option for which the binder makes no editor is left
      // out.
      for (Option* o : LoginOrder(options[key]))
        if (QWidget* editor = binder_->CreateEditor(*o, holder)) layout->AddEditor(editor);
      box->addWidget(holder);
    }
    OptionPageLayout* rest = nullptr;
    QWidget* holder = nullptr;
    for (const PageDisplayField& f : DisplayFields()) {
      if (std::string(f.page) != page) continue;
      // The holder is made at the first field that belongs to this page, so a page without display
      // fields gets no empty box.
      if (!holder) {
        holder = new QWidget;
        rest = new OptionPageLayout(holder);
        box->addWidget(holder);
      }
      rest->AddEditor(AddDisplayField(f, holder));
    }
    if (page == "Html") {
      box->addWidget(BuildHtmlPanel(), 1);
      continue;
    }
    box->addStretch(1);
  }

  QWidget* log = BuildLogPages();
  log->setObjectName(QStringLiteral("TS_Logbuch"));
  pages_[kLogPage] = log;
  PageControl1->addTab(log, QString::fromUtf8(kLogPage));

  QWidget* version = BuildVersionPages();
  pages_[kVersionPage] = version;
  PageControl1->addTab(version, QString::fromUtf8(kVersionPage));
  // Adding tabs may leave the choice to the tab widget; this fixes the first catalogue page as the
  // one shown at the start.
  PageControl1->setCurrentIndex(0);
}

QWidget* TKARVENOF::BuildVersionPages() {
  versionPages_ = new QTabWidget;
  versionPages_->setObjectName(QStringLiteral("TS_Version"));
  // The tabs must be added in the order of the enum's values, with the manual last, because
  // ShowVersionTab uses the value itself as the tab index.
  for (const VersionTab tab : {VersionTab::Version, VersionTab::UsageNotes, VersionTab::ShortGuide}) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromUtf8(VersionTabMemo(tab)));
    memo->setReadOnly(true);
    // The version listing is caption TAB value: one tab stop past the longest caption.
    memo->setTabStopDistance(memo->fontMetrics().horizontalAdvance(QStringLiteral("Startparameter  ")));
    memos_[VersionTabMemo(tab)] = memo;
    versionPages_->addTab(memo, QString::fromUtf8(VersionTabCaption(tab)));
  }
  pdfPanel_ = new PdfPanel;
  versionPages_->addTab(pdfPanel_, QString::fromUtf8(VersionTabCaption(VersionTab::Manual)));
  return versionPages_;
}

void TKARVENOF::ShowVersionTab(VersionTab tab) {
  ShowPage(kVersionPage);
  if (versionPages_) versionPages_->setCurrentIndex(static_cast<int>(tab));
}

// The page from the program's ".HTM" file, as its own tab "Historie" when the file is
// there; the browser shows it without scripts or network (QTextBrowser).
void TKARVENOF::ShowHistoryPage(const std::string& file) {
  // Without the file nothing happens: no tab is made, and a tab from an earlier call keeps what it
  // shows.
  const QString path = Q(file);
  if (!QFileInfo(path).isFile()) return;
  // The tab and its menu entry appear with the first file found. Later calls reuse the view and
  // just load the path again; the call does not bring the tab to the front.
  if (!historyView_) {
    historyView_ = new QTextBrowser;
    historyView_->setObjectName(QStringLiteral("WebBrowser1"));
    historyView_->setOpenExternalLinks(true);
    pages_[kHistoryPage] = historyView_;
    PageControl1->addTab(historyView_, QString::fromUtf8(kHistoryPage));
    if (QAction* a = Action("m_e_N")) a->setVisible(true);
  }
  historyView_->setSource(QUrl::fromLocalFile(path));
}

// The name comes separately from the table row because the job list and the folder list build
// their buttons from the same table and need different object names.
QPushButton* TKARVENOF::MakeListButton(const ListButton& b, const QString& name, QWidget* parent) {
  auto* w = new QPushButton(QString::fromUtf8(b.caption), parent);
  w->setObjectName(name);
  w->setToolTip(QString::fromUtf8(b.hint));
  // The command is copied into the handler, so the button does not depend on the row b once it is
  // built.
  connect(w, &QPushButton::clicked, this, [this, command = b.command] { RunListCommand(command); });
  hideRunWidgets_.push_back(w);
  return w;
}

QWidget* TKARVENOF::BuildJobPanel() {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("AuftragsPanel"));
  auto* layout = new QVBoxLayout(panel);
  auto* nameRow = new QWidget(panel);
  auto* nameLayout = new OptionPageLayout(nameRow);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  editJob_ = new TkvTextEdit(nameRow);
  editJob_->SetName(QStringLiteral("EditJob"));
  editJob_->SetTag(-1);
  editJob_->SetLabelCaption(QStringLiteral("Auftrag"));
  nameLayout->AddEditor(editJob_);
  // textEdited is sent for typing, not for text set by the program. RefreshJobList can therefore
  // write the field without the text coming back into the session as an edit.
  connect(editJob_, &QLineEdit::textEdited, this, [this](const QString& t) { app_.Session.EditJob = t.toStdString(); });
  connect(editJob_, &QLineEdit::returnPressed, this, [this] { RunListCommand(&A_ListeSaveExecute); });
  jobList_ = new QListWidget(panel);
  jobList_->setObjectName(QStringLiteral("JobList"));
  jobList_->setMinimumHeight(260);
  // Clearing and refilling the list moves the current row too. Without the flag each refill in
  // RefreshJobList would count as a click and load a job.
  connect(jobList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!fillingJobs_) OnJobClicked(row);
  });
  // Sent for changes of an item made by the program as well, hence the same flag. The new check
  // state goes into the session before JobListClickCheck runs, since that call receives nothing
  // but the application state.
  connect(jobList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    if (fillingJobs_) return;
    const int row = jobList_->row(it);
    if (row < 0 || row >= app_.Session.JobList.Count()) return;
    app_.Session.JobList.SetState(row, it->checkState() == Qt::Checked ? CheckState::Checked : CheckState::Unchecked);
    (void)JobListClickCheck(app_);  // reports its own failure
    RefreshJobList();
  });
  connect(jobList_, &QListWidget::itemDoubleClicked, this, [this] {
    A_ListeEditExecute(app_, ClickedList::JobList);
    RefreshJobList();
  });
  // Two rows of three: the panel stays narrow enough for the form beside it; the two
  // moves carry "verschieben" under them.
  auto* buttons = new QGridLayout;
  int placed = 0;
  auto button = [&](const ListButton& b) {
    auto* w = MakeListButton(b, QString::fromUtf8(b.name), panel);
    // Fills row by row: the fourth button, "nach oben", has placed = 3 and lands in row 1, column
    // 0, with "nach unten" beside it in column 1.
    buttons->addWidget(w, placed / 3, placed % 3);
    ++placed;
  };
  for (const ListButton& b : kListButtons) button(b);
  // Row 2, spanning columns 0 and 1, is right under the two move buttons. Another order in
  // kListButtons would need another place for this label.
  buttons->addWidget(MoveLabel(panel), 2, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(nameRow);
  layout->addWidget(jobList_, 1);
  layout->addLayout(buttons);
  return panel;
}

QWidget* TKARVENOF::BuildFolderPanel() {
  auto* panel = new QGroupBox(QStringLiteral("Ordnerliste"));
  panel->setObjectName(QStringLiteral("OptionenBox2"));
  auto* layout = new QVBoxLayout(panel);
  auto* row = new QWidget(panel);
  auto* rowLayout = new OptionPageLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  editExcludeDir_ = new TkvButtonEdit(row);
  editExcludeDir_->SetName(QStringLiteral("EditExcludeDir"));
  editExcludeDir_->SetTag(-1);
  editExcludeDir_->SetLabelCaption(QStringLiteral("Ordner"));
  rowLayout->AddEditor(editExcludeDir_);
  connect(editExcludeDir_, &QLineEdit::textEdited, this,
          [this](const QString& t) { app_.EditExcludeDir = t.toStdString(); });
  // The handler ignores which button was pressed. The command works on the application state, and
  // the refresh then brings a changed folder text back into the field.
  connect(editExcludeDir_, &TkvButtonEdit::ButtonClick, this, [this](QWidget*, int) {
    EditExcludeDirButtonClick(app_);
    RefreshJobList();
  });
  folderList_ = new QListWidget(panel);
  folderList_->setObjectName(QStringLiteral("DirExcludeList"));
  folderList_->setMinimumHeight(140);
  // Choosing a folder just records its index; unlike the job list, nothing is loaded and no
  // refresh follows.
  connect(folderList_, &QListWidget::currentRowChanged, this, [this](int r) {
    if (!fillingJobs_) app_.Session.DirExcludeList.ItemIndex = r;
  });
  connect(folderList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    if (fillingJobs_) return;
    const int r = folderList_->row(it);
    if (r < 0 || r >= app_.Session.DirExcludeList.Count()) return;
    const Qt::CheckState s = it->checkState();
    // Folder entries have three states, where a job has two: partially checked is kept as Grayed.
    // RefreshJobList maps them back the same way, so both places must agree.
    app_.Session.DirExcludeList.SetState(r, s == Qt::Checked            ? CheckState::Checked
                                            : s == Qt::PartiallyChecked ? CheckState::Grayed
                                                                        : CheckState::Unchecked);
    FormChange(app_.Session);  // DirExcludeListClickCheck
  });
  connect(folderList_, &QListWidget::itemDoubleClicked, this, [this] {
    A_ListeEditExecute(app_, ClickedList::DirExcludeList);
    RefreshJobList();
  });
  // As on the job list's tool bar: the two moves, "verschieben", then "Übernehmen".
  auto* buttons = new QHBoxLayout;
  // The prefix keeps these object names apart from those of the job panel, while the comparison
  // below uses the bare name from the table.
  for (const ListButton& b : kListButtons) {
    buttons->addWidget(MakeListButton(b, QStringLiteral("DirListe_") + QString::fromUtf8(b.name), panel));
    if (std::string(b.name) == "A_ListeDown") buttons->addWidget(MoveLabel(panel));
  }
  layout->addWidget(row);
  layout->addWidget(folderList_);
  layout->addLayout(buttons);
  return panel;
}

QPushButton* TKARVENOF::HtmlStepButton(const std::string& name, QWidget* parent) {
  using Step = void (HtmlPart::*)(RunContext&);
  static const std::map<std::string, std::pair<const char*, Step>> kSteps = {
      {"htmlSelect", {"Webseite abfragen", &HtmlPart::htmlSelectPropertiesButtonClick}},
      {"HtmlDownload", {"Download starten", &HtmlPart::HtmlDownloadPropertiesButtonClick}},
      {"htmlExport", {"exportieren", &HtmlPart::htmlExportPropertiesButtonClick}},
  };
  // A name that is not in the table gives null instead of a button, so the caller has to check the
  // result.
  auto it = kSteps.find(name);
  if (it == kSteps.end()) return nullptr;
  auto* b = new QPushButton(QString::fromUtf8(it->second.first), parent);
  b->setObjectName(Q(name));
  // The step is copied as a member function pointer and called on the Html part fetched at the
  // click, with the engine as its run context. It runs within the click, so the memos are
  // refreshed after it has returned.
  connect(b, &QPushButton::clicked, this, [this, b, step = it->second.second] {
    HtmlPart& html = services_.Web().Html();
    (html.*step)(*engine_);
    // The download's button names where its last redirect led.
    if (step == &HtmlPart::HtmlDownloadPropertiesButtonClick && !html.LastRedirect().empty())
      b->setToolTip(Q(html.LastRedirect()));
    RefreshMemos();
  });
  hideRunWidgets_.push_back(b);
  return b;
}

QWidget* TKARVENOF::BuildHtmlPanel() {
  // The buttons stand in the groups of the form (HtmlForm); the browser below it.
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("HtmlPanel"));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // The window owns the view, and the services get a plain pointer to it. The view must therefore
  // stay alive as long as the services may use it.
  htmlBrowser_ = std::make_unique<HtmlBrowserView>(panel);
  services_.AttachBrowser(htmlBrowser_.get());
  layout->addWidget(htmlBrowser_->Widget(), 1);
  return panel;
}

QWidget* TKARVENOF::BuildLogPages() {
  PageControlLogbuch = new QTabWidget;
  PageControlLogbuch->setObjectName(QStringLiteral("PageControlLogbuch"));
  for (const MemoPage& m : kMemoPages) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromUtf8(m.name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The protocol's statistics are columns padded with blanks: they line up only in a
    // font of fixed width.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The memo is entered here before the two ways of placing it part, so the system memo is found
    // under its name like the others although it sits inside a page of its own.
    memos_[m.name] = memo;
    if (std::string(m.name) != "dxMemoSystem") {
      PageControlLogbuch->addTab(memo, QString::fromUtf8(m.caption));
      continue;
    }
    // The system information is read on request.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QWidget(page);
    auto* rowLayout = new OptionPageLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* read = new TkvButtonEdit(row);
    read->SetName(QStringLiteral("B_SystemInfo"));
    read->SetTag(-1);
    read->SetReadOnly(true);
    read->SetText(QStringLiteral("lesen"));
    read->SetLabelCaption(QStringLiteral("Systeminformationen"));
    rowLayout->AddEditor(read);
    connect(read, &TkvButtonEdit::ButtonClick, this, [this](QWidget*, int) { B_SystemInfoPropertiesButtonClick(); });
    layout->addWidget(row);
    layout->addWidget(memo, 1);
    PageControlLogbuch->addTab(page, QString::fromUtf8(m.caption));
  }
  return PageControlLogbuch;
}

// ---- painting from the page state ----

void TKARVENOF::PaintDisplay(const std::string& field) {
  // Tries the name in three steps: a display field, then a unit label, then the four special
  // names. A name that fits none, or whose widget has not been built, changes nothing.
  const PageDisplay& pages = app_.Pages;
  if (TkvTextEdit* f = DisplayField(field)) {
    f->SetText(Q(pages.Text(field)));
    return;
  }
  // For "X.Label1" the part before the dot, "X", names the field whose caption is set. An empty
  // text leaves the caption as it was, so the field does not lose its label.
  const std::size_t dot = field.find(".Label");
  if (dot != std::string::npos) {
    // The unit labels of the run display.
    if (TkvTextEdit* f = DisplayField(field.substr(0, dot)); f && !pages.Text(field).empty())
      f->SetLabelCaption(Q(pages.Text(field)));
    return;
  }
  if (field == "Panel1" && panel1_) {
    static const std::map<int, const char*> kModes = {
        {6, "Suchlauf / Extern"}, {9, "Löschen"}, {8, "Verschieben"}, {82, "Abgleich"}, {7, "Kopieren"}};
    const Rgb c = pages.ModeColor();
    // A number missing from the table gives an empty text, but the colour is still painted and the
    // number is still stored in the "ModeImage" property.
    auto it = kModes.find(pages.ModeImage());
    panel1_->setText(QString::fromUtf8(it == kModes.end() ? "" : it->second));
    panel1_->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(%1, %2, %3); padding: 2px 8px; }")
                               .arg(c.r)
                               .arg(c.g)
                               .arg(c.b));
    panel1_->setProperty("ModeImage", pages.ModeImage());
  } else if (field == "Passwords") {
    binder_->SetPasswordsShown(pages.PasswordsShown());
  } else if (field == "Auftragsauswahl" && jobSelector_) {
    // The old value is kept and put back instead of plain false, so that a paint in the middle of
    // another refill does not lift that refill's guard too early.
    const bool filling = fillingJobs_;
    fillingJobs_ = true;
    jobSelector_->clear();
    for (const std::string& item : pages.JobSelectorItems()) jobSelector_->addItem(Q(item));
    jobSelector_->setCurrentIndex(pages.JobSelectorIndex());
    fillingJobs_ = filling;
  } else if (field == "Auftrag2" && auftrag2_) {
    auftrag2_->setText(Q(pages.Text("Auftrag2")));
    auftrag2_->setToolTip(Q(pages.Text("Auftrag2")));
  }
}

// ---- job and folder list ----

std::string TKARVENOF::JobListSignature() const {
  // Joins all that RefreshJobList shows of both lists into one text, so two equal texts mean there
  // is nothing new to paint. Item index 0, job name "A", "A" checked and "B" not begin as
  // "0|A|A+", a line break and "B-".
  const JobSession& s = app_.Session;
  std::string sig = std::to_string(s.JobList.ItemIndex) + "|" + s.EditJob + "|";
  for (const CheckListItem& it : s.JobList.Items) sig += it.text + (it.state == CheckState::Checked ? "+" : "-") + "\n";
  sig += "|" + std::to_string(s.DirExcludeList.ItemIndex) + "|" + app_.EditExcludeDir + "|";
  // The state goes in as a number, because a folder can also be Grayed and a plus or minus would
  // not tell that from unchecked.
  for (const CheckListItem& it : s.DirExcludeList.Items) sig += it.text + std::to_string(static_cast<int>(it.state)) + "\n";
  return sig;
}

void TKARVENOF::RefreshJobList() {
  // This one check stands for all the widgets used below: the name field, the folder list and its
  // field are taken as present. Both panels must be built before the first refresh that gets past
  // it.
  if (!jobList_) return;
  const bool filling = fillingJobs_;
  fillingJobs_ = true;
  const CheckList& jobs = app_.Session.JobList;
  jobList_->clear();
  for (int i = 0; i < jobs.Count(); ++i) {
    auto* it = new QListWidgetItem(Q(jobs.Items[static_cast<std::size_t>(i)].text), jobList_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(jobs.Checked(i) ? Qt::Checked : Qt::Unchecked);
  }
  // Set after the items exist, as a row cannot be current before it is there. An index of -1
  // leaves no row current.
  jobList_->setCurrentRow(jobs.ItemIndex);
  // Written only when it differs: setting the text of a line edit moves the cursor to the end,
  // which would disturb somebody typing in it.
  if (editJob_->Text().toStdString() != app_.Session.EditJob) editJob_->SetText(Q(app_.Session.EditJob));

  const CheckList& folders = app_.Session.DirExcludeList;
  folderList_->clear();
  for (int i = 0; i < folders.Count(); ++i) {
    const CheckListItem& f = folders.Items[static_cast<std::size_t>(i)];
    auto* it = new QListWidgetItem(Q(f.text), folderList_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
    it->setCheckState(f.state == CheckState::Checked  ? Qt::Checked
                      : f.state == CheckState::Grayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
  }
  folderList_->setCurrentRow(folders.ItemIndex);
  if (editExcludeDir_->Text().toStdString() != app_.EditExcludeDir) editExcludeDir_->SetText(Q(app_.EditExcludeDir));
  // Taken last, from the same session state that was just painted, so it describes what the
  // widgets now show.
  shownJobs_ = JobListSignature();
  fillingJobs_ = filling;
  PaintSaveAction();
}

void TKARVENOF::OnJobClicked(int row) {
  // The list reports row -1 when it has no current item, and that must not reach the session. The
  // index is stored before JobListeClick, which is given no row of its own.
  if (row < 0 || row >= app_.Session.JobList.Count()) return;
  app_.Session.JobList.ItemIndex = row;
  (void)JobListeClick(app_);  // reports its own failure
  RefreshJobList();
}

void TKARVENOF::RunListCommand(Status (*command)(AppState&)) {
  (void)command(app_);  // each list command reports its own failure
  // Runs whatever the status was, so the widgets show the session as the command left it, even
  // after a failure.
  RefreshJobList();
}

// Has to follow BuildPages, which makes the widget the panel goes into. The two hooks are set even
// if that widget is missing; they read engine_ when they are called, so the engine must exist by
// the first query.
void TKARVENOF::BuildDataPanel() {
  DataTasks& tasks = services_.Data();
  // The queries started by a button expand their statement at the run start time too.
  tasks.Expand = [this](std::string_view text) { return engine_->Expand(text); };
  tasks.ExpandPieces = [this](std::string_view text) { return engine_->ExpandPieces(text); };
  QWidget* work = pages_["Daten"] ? pages_["Daten"]->findChild<QWidget*>(QStringLiteral("DatenArbeit")) : nullptr;
  if (!work) return;
  dataPanel_ = new DataPanel(app_, tasks, services_.DataOps(), *binder_, work);
  work->layout()->addWidget(dataPanel_);
}

}  // namespace kv
