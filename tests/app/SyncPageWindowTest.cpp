// The page "Sync" in the window and the copy's progress item: a search lists what differs
// and copies nothing, the marks change the pictures, the start button walks the rows and
// says it is not ready; a real copy leaves the progress item on its end state.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WindowTestUtil.h"
#include "app/CopyProgressItem.h"
#include "app/SyncPage.h"
#include "foundation/FileHelpers.h"
#include "platform/DateTime.h"
#include "platform/FileTimes.h"

namespace kv {
namespace {

using test::WindowTest;

// Drives the window with mouse clicks and actions and checks the outcome in the file list, the
// recorded message texts and the files on disk. The fixture creates a source and a target folder
// and a job file that names both, and hands that file over as the program argument, so a test puts
// its files in place before it builds AppState and the window. A message box is answered with 1 at
// once and its text kept for comparison. Waits combine the session's run flag with a visible
// result.
class DialogBoxes : public test::RecordingBoxes {
 public:
  int ShowMsgDlg(const std::string& text, int, int, int) override {
    dialogs.push_back(text);
    return 1;
  }
  std::vector<std::string> dialogs;
};

class SyncPageWindow : public WindowTest {
 protected:
  // The base set-up comes first because root, file and in are used here. The recording host is set
  // after it, so that this fixture's boxes are the ones in use.
  void SetUp() override {
    WindowTest::SetUp();
    SetUiHost(&dialogs);
    src = root + "/src";
    dst = root + "/dst";
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(dst);
    // OptTest is off in this job. The search still has to copy nothing, and the first test checks
    // that the option reads off again afterwards.
    const std::string job = "[JobList]\r\n0Abgleich=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src +
                            "\r\nZielPfad_Text=" + dst +
                            "\r\nOptTest_Checked=False\r\nOptNurNeu_Checked=True\r\nOptFortschritt_Checked=True\r\n"
                            "CopyBlockSize_Value=64\r\n\r\n[common]\r\nFormVersion=0\r\n\r\n";
    ASSERT_TRUE(WriteFileAtomic(file, job));
    in.args = {file};
  }
  // The time is set after the write, as writing would stamp the file with the current time. A
  // failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  void Make(const std::string& path, const std::string& bytes, TDateTime when) {
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    ASSERT_TRUE(SetFileWriteTime(path, when).ok()) << path;
  }
  // A file that cannot be opened gives an empty string, so comparing with a non-empty text also
  // proves that the file exists.
  static std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream out;
    out << f.rdbuf();
    return out.str();
  }
  // Looks up the toolbar, then the action within it, then the button that the toolbar made for the
  // action. A miss at any step gives null, which Click reports with the action's name.
  static QToolButton* Button(QWidget* page, const char* action) {
    auto* bar = page->findChild<QToolBar*>(QStringLiteral("Sync"));
    QAction* a = bar ? bar->findChild<QAction*>(QString::fromUtf8(action)) : nullptr;
    return a ? qobject_cast<QToolButton*>(bar->widgetForAction(a)) : nullptr;
  }
  static void Click(QWidget* page, const char* action) {
    QToolButton* b = Button(page, action);
    ASSERT_NE(b, nullptr) << action;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static std::vector<int> Todos(QTreeWidget* files) {
    std::vector<int> out;
    for (int i = 0; i < files->topLevelItemCount(); ++i)
      out.push_back(files->topLevelItem(i)->data(SyncPage::filesTodo, Qt::UserRole).toInt());
    return out;
  }

  DialogBoxes dialogs;
  std::string src, dst;
};

TEST_F(SyncPageWindow, SearchListsTheDifferencesMarksAndStartCopiesNothing) {
  // neu.txt exists in the source alone and neuer.txt in both folders, with the target's copy older
  // by 1. That gives the two differences the search has to list.
  const TDateTime t = EncodeDateTime(2026, 2, 1, 10, 0, 0);
  Make(src + "/neu.txt", "neu", t);
  Make(src + "/neuer.txt", "neuer", t);
  Make(dst + "/neuer.txt", "alt", t - 1);
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Sync");
  Pump();
  ASSERT_EQ(w.ActivePage(), "Sync");
  EXPECT_EQ(w.Pages()->currentWidget()->objectName(), QStringLiteral("TS_Sync"));
  SyncPage* page = w.SyncTab();
  ASSERT_NE(page, nullptr);
  QTreeWidget* files = page->Files();
  EXPECT_EQ(files->headerItem()->text(SyncPage::filesQsize), QString::fromUtf8("Quellgröße"));
  ASSERT_NE(Button(page, "Suchen"), nullptr);
  EXPECT_FALSE(page->findChild<QAction*>(QStringLiteral("MarkQuellDel"))->isVisible());

  Click(page, "Suchen");
  // Both conditions are needed: the run flag is also off before a run begins, and the rows alone
  // would not show that the run is over.
  ASSERT_TRUE(RunUntil([&] { return !app.Session.RunActive && files->topLevelItemCount() == 2; }, 10000))
      << files->topLevelItemCount();
  Pump();
  // Rows are looked up by file name, so the checks do not depend on the order of the list. The
  // item pointers are used until the end of the test, which relies on the marks changing the rows
  // in place.
  std::map<QString, QTreeWidgetItem*> rows;
  for (int i = 0; i < files->topLevelItemCount(); ++i)
    rows[files->topLevelItem(i)->text(SyncPage::filesQname)] = files->topLevelItem(i);
  ASSERT_EQ(rows.count(QStringLiteral("neu.txt")), 1u);
  QTreeWidgetItem* fresh = rows[QStringLiteral("neu.txt")];
  EXPECT_EQ(fresh->checkState(SyncPage::filesYes), Qt::Checked);
  EXPECT_EQ(fresh->text(SyncPage::filesTodo), QStringLiteral("Datei vom Quell- zum Zielordner kopieren"));
  EXPECT_EQ(fresh->text(SyncPage::filesZtime), QString());
  EXPECT_EQ(fresh->text(SyncPage::filesZsize), QStringLiteral("0,000"));
  // Three bytes are about 0.003 KB, shown with three decimals and a decimal comma. The missing
  // target file above counts as size 0 and has an empty time.
  EXPECT_EQ(fresh->text(SyncPage::filesQsize), QStringLiteral("0,003"));  // 3 bytes in KB
  EXPECT_FALSE(std::filesystem::exists(dst + "/neu.txt"));
  EXPECT_FALSE(app.Session.Opt("OptTest").Checked());  // restored after the search

  // "Zieldateien löschen" only where the target has the file; the check column is the user's.
  Click(page, "MarkZielDel");
  EXPECT_EQ(rows[QStringLiteral("neuer.txt")]->data(SyncPage::filesTodo, Qt::UserRole).toInt(), 2);
  EXPECT_EQ(fresh->data(SyncPage::filesTodo, Qt::UserRole).toInt(), 0);
  EXPECT_EQ(rows[QStringLiteral("neuer.txt")]->text(SyncPage::filesTodo), QString::fromUtf8("Zieldatei löschen"));
  Click(page, "Uncheck");
  EXPECT_EQ(fresh->checkState(SyncPage::filesYes), Qt::Unchecked);
  Click(page, "AllCheck");
  EXPECT_EQ(fresh->checkState(SyncPage::filesYes), Qt::Checked);

  // The variable is tested first because a std::string must not be built from a null pointer.
  // Unset and empty both mean that no picture is saved.
  const std::string shotDir = std::getenv("KV_WINDOW_SCREENSHOT_DIR") ? std::getenv("KV_WINDOW_SCREENSHOT_DIR") : "";
  if (!shotDir.empty()) {
    EXPECT_TRUE(w.grab().save(QString::fromStdString(shotDir + "/Sync.png")));
  }

  Click(page, "Syncstart");
  // Comparing the whole list proves a single message for the walk over two rows, not one per row.
  EXPECT_EQ(dialogs.dialogs, std::vector<std::string>{"Diese Funktion ist noch nicht fertig."});
  EXPECT_EQ(files->currentItem(), files->topLevelItem(1));  // walked to the last row
  EXPECT_EQ(w.windowTitle(), files->topLevelItem(1)->text(SyncPage::filesQname));
  EXPECT_FALSE(std::filesystem::exists(dst + "/neu.txt"));
  // This row is marked for deletion of its target file, so the unchanged content shows that the
  // start button carried out neither a copy nor the deletion.
  EXPECT_EQ(ReadAll(dst + "/neuer.txt"), "alt");
  w.close();
}

// No search has run here, so there is no row to walk, and the message still has to appear exactly
// once.
TEST_F(SyncPageWindow, StartOnAnEmptyListShowsOnlyTheMessage) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  Click(w.SyncTab(), "Syncstart");
  EXPECT_EQ(dialogs.dialogs, std::vector<std::string>{"Diese Funktion ist noch nicht fertig."});
  w.close();
}

TEST_F(SyncPageWindow, ACopyShowsItsBytesUntilTheRunEndsAndLeavesTheProgressItemAtRest) {
  // With 90 letters and ".bin" the name alone has 94 characters, more than the 80 the caption
  // shows, so the folder part is cut off whatever the test's root path is.
  const std::string name = src + "/" + std::string(90, 'l') + ".bin";
  Make(name, std::string(300000, 'x'), EncodeDateTime(2026, 2, 1, 10, 0, 0));
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  CopyProgressItem* item = w.ProgressItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ImageIndex(), 19);
  // What the item says when the run has copied the file, before the window takes the end.
  QString caption;
  // The window's own handler is kept and called from the wrapper. The caption has to be read
  // before that call, since it is empty once the window has handled the end.
  const auto windowsEnd = app.RunEnded;
  app.RunEnded = [&](const AppState::RunSummary& s) {
    caption = item->Caption();
    if (windowsEnd) windowsEnd(s);
  };
  w.Action("A_Start")->trigger();
  // The run flag is off before the run starts too, so the target file must exist as well before
  // the wait may end.
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(dst + "/" + std::string(90, 'l') + ".bin") &&
                                    !app.Session.RunActive; },
                       10000));
  Pump();
  // The wrapper refers to locals that are destroyed before the window and the AppState, so the
  // window's handler is put back before they go.
  app.RunEnded = windowsEnd;
  EXPECT_EQ(item->ImageIndex(), 19);
  // The last 80 characters of the file's path with the bytes until the run ends; after
  // it the caption is empty and the bar back at rest.
  EXPECT_TRUE(caption.endsWith(QStringLiteral(" = 300.000 "))) << caption.toStdString();
  // The 80 characters are 76 letters and the 4 of ".bin". The text before " = " is compared, as
  // the byte count follows it.
  EXPECT_EQ(caption.left(caption.indexOf(QStringLiteral(" = "))),
            QString::fromStdString(std::string(76, 'l') + ".bin"));
  EXPECT_TRUE(item->Caption().isEmpty()) << item->Caption().toStdString();
  EXPECT_EQ(item->BarMaximum(), 1);
  EXPECT_EQ(item->BarPosition(), 0);
  EXPECT_NE(w.Status1(), nullptr);
  const char* shotDir = std::getenv("KV_WINDOW_SCREENSHOT_DIR");
  if (shotDir && *shotDir) {
    EXPECT_TRUE(w.grab().save(QString::fromUtf8(shotDir) + QStringLiteral("/Kopieren.png")));
  }
  w.close();
}

}  // namespace
}  // namespace kv
