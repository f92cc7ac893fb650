// The window's file dialogs: a proposed mask is no file name, a proposed file is; the
// size, type and date columns show their texts whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <functional>

#include "app/QtDialogHooks.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Opens the save or open dialog through QtDialogHooks in a temporary folder and checks the name
// field, the shown folder and the type column against the cases in kCases. The dialog call blocks
// in its own event loop, so ReadDialog queues a timer beforehand whose callback runs inside that
// loop: it waits for a known row, fills a Seen and rejects the dialog, which lets the call return.
struct Seen {
  QString name;       // the file name field
  QString directory;  // the folder shown
  bool typeWhole = false;
};

// Runs the dialog the hook opens, reads it once its folder is listed, then cancels it.
Seen ReadDialog(const std::function<void()>& open, const QString& listed) {
  Seen seen;
  std::function<void()> poll;
  // The lambda refers to the locals of ReadDialog, so open() must not return before the last poll
  // has run.
  poll = [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = d ? d->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    QAbstractItemModel* m = view ? view->model() : nullptr;
    int row = -1;
    for (int r = 0; m && r < m->rowCount(view->rootIndex()); ++r)
      if (m->index(r, 0, view->rootIndex()).data().toString() == listed) row = r;
    // No dialog, no view and a folder not yet listed all leave row at -1 and lead to another try
    // after 20 ms; the file system model fills its rows in the background.
    if (row < 0) {
      QTimer::singleShot(20, poll);
      return;
    }
    QApplication::processEvents();
    seen.name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    seen.directory = d->directory().absolutePath();
    const QString type = m->index(row, 2, view->rootIndex()).data().toString();
    const int needed = view->fontMetrics().horizontalAdvance(type);
    // The width must exceed the bare text width, since a cell also needs room for its margins.
    seen.typeWhole = view->header()->sectionResizeMode(2) == QHeaderView::ResizeToContents &&
                     view->header()->sectionSize(2) > needed;
    d->reject();
  };
  QTimer::singleShot(0, poll);
  open();
  return seen;
}

struct DialogCase {
  const char* name;
  bool save;
  const char* proposed;  // the request's file name
  const char* shownName;
  // GoogleTest finds this overload by argument-dependent lookup and prints the case name instead
  // of raw bytes.
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

const DialogCase kCases[] = {
    {"OpenWithTheMaskOfJobFiles", false, "*.KVC", ""},
    {"OpenWithoutAName", false, "", ""},
    {"SaveProposesTheFile", true, "jobs.kvc", "jobs.kvc"},
};

class FileDialogs : public ::testing::TestWithParam<DialogCase> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-dlg-XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl must be a writable array. If it fails,
    // root stays empty and TearDown removes nothing.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    // A folder is listed whatever the name filter is, so this row can signal the finished listing
    // in both dialog kinds.
    fs::create_directories(root + "/Unterordner");
    ASSERT_TRUE(WriteFileAtomic(root + "/jobs.kvc", "[JobList]\r\n"));
  }
  void TearDown() override { fs::remove_all(root); }
  std::string root;
};

TEST_P(FileDialogs, NameFieldAndColumns) {
  const DialogCase& c = GetParam();
  QWidget parent;
  QtDialogHooks hooks(&parent);
  FileDialogRequest req;
  req.initialDir = root;
  req.fileName = c.proposed;
  req.filter = "KARVENO Konfiguration Neu|*.KVC|Alle Dateien (nicht empfohlen)|*.*";
  req.title = "Konfiguration";
  const Seen seen = ReadDialog(
      [&] {
        std::string file;
        std::vector<std::string> files;
        EXPECT_FALSE(c.save ? hooks.ChooseSaveFile(req, file) : hooks.ChooseOpenFiles(req, files)) << "cancelled";
      },
      QStringLiteral("Unterordner"));
  EXPECT_EQ(seen.name.toStdString(), c.shownName);
  EXPECT_EQ(seen.directory.toStdString(), fs::canonical(root).string());
  EXPECT_TRUE(seen.typeWhole) << "the type column shows \"Verzeichnis\" whole";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileDialogs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
