// A start without a job file works on a temporary one, which goes at exit: the user's
// first save asks for a name and proposes the default job file, which the next start
// without a job file opens; "Beenden" with changes that only the temporary file holds
// asks as for unsaved changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "WindowTestUtil.h"
#include "foundation/UiHost.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/state/DialogHooks.h"

namespace kv {
namespace {

using test::WindowTest;

using test::AnsweringBoxes;

// Plays a start without arguments, types a source path into the job and leaves the program in
// different ways, then looks at which questions came up and which file is left. The shared fixture
// supplies the empty argument list, the recorded questions and the typing; scripted dialog hooks
// stand in for the file dialog. One group of cases saves the job and starts a second time within
// the same test to read it back. The other declines or cancels at the exit question, and one last
// test changes nothing and expects no question.
enum class SaveBy { CtrlS, Menu, QuestionAtExit };

struct SaveCase {
  const char* name;
  SaveBy how;
  // GoogleTest finds this friend through the argument's type and prints the case name in failure
  // messages instead of the raw bytes.
  friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class TempJobFileStart : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetUiHost(&answering);
    in.args = {};
  }
  // Serves both as the name the save dialog is expected to propose and as the file the next start
  // without arguments has to open.
  std::string DefaultJobFile() const { return root + "/data/karveno.kvc"; }
  // Goes through key events so that the change takes the same way as a user's. Ctrl+A selects the
  // old text, which the typing then replaces, and Tab leaves the field before the events are
  // processed.
  void SetSource(TKARVENOF& w, const char* text) {
    w.ShowPage("Auftrag");
    Pump();
    QWidget* editor = w.Binder().Editor("SuchPfad");
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromUtf8(text));
    QTest::keyClick(editor, Qt::Key_Tab);
    Pump();
  }
  AnsweringBoxes answering;
};

class TempJobFileSave : public TempJobFileStart, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(TempJobFileSave, TheJobIsThereAtTheNextStart) {
  const SaveCase& c = GetParam();
  {
    // The inner block destroys the first window and its AppState before the second start further
    // down, so the path can be read back only from the file.
    AppState app;
    TKARVENOF w(app, in);
    ASSERT_TRUE(app.TempJobFile);
    // Taken before the save, because the session's job file name changes with it and the old file
    // could not be checked afterwards.
    const std::string temp = app.Session.JobFileName();
    w.show();
    Pump();
    ScriptedDialogHooks dialogs;
    // One answer is enough for each case: it is used up by Ctrl+S, by the menu or, if nothing was
    // saved before, by the exit.
    dialogs.saveAnswers.push_back(DefaultJobFile());
    app.SetDialogs(&dialogs);
    SetSource(w, "/daten/belege");
    switch (c.how) {
      case SaveBy::CtrlS:
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        break;
      case SaveBy::Menu: w.Action("A_Sichern")->trigger(); break;
      // Nothing is saved at this point; the save has to come from the question asked on leaving.
      case SaveBy::QuestionAtExit: break;
    }
    Pump();
    if (c.how != SaveBy::QuestionAtExit) {
      ASSERT_EQ(dialogs.saveRequests.size(), 1U) << "the first save asks for a name";
      EXPECT_EQ(dialogs.saveRequests[0].fileName, DefaultJobFile());
      EXPECT_EQ(app.Session.JobFileName(), DefaultJobFile());
      EXPECT_FALSE(app.TempJobFile);
      EXPECT_FALSE(PathExists(temp)) << "the temporary file goes when it is left";
    }
    w.Action("A_Beenden")->trigger();
    ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }, 180000));
    if (c.how == SaveBy::QuestionAtExit) {
      ASSERT_EQ(answering.questions.size(), 1U);
      ASSERT_EQ(dialogs.saveRequests.size(), 1U);
      EXPECT_EQ(dialogs.saveRequests[0].fileName, DefaultJobFile());
    } else {
      EXPECT_TRUE(answering.questions.empty()) << "nothing left unsaved";
    }
    // The hooks are a local declared after the window and go first, so they are detached before
    // the block ends.
    app.SetDialogs(nullptr);
  }
  ASSERT_TRUE(FileExists(DefaultJobFile()));
  // Both starts happen in one process, so the first one's instance locks are released by hand, as
  // the end of a real process would do.
  ReleaseInstanceLocksForTesting();

  AppState app;
  TKARVENOF w(app, in);
  EXPECT_FALSE(app.TempJobFile);
  EXPECT_EQ(app.Session.JobFileName(), DefaultJobFile());
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/daten/belege");
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, TempJobFileSave,
                         ::testing::Values(SaveCase{"CtrlS", SaveBy::CtrlS}, SaveCase{"Menu", SaveBy::Menu},
                                           SaveCase{"QuestionAtExit", SaveBy::QuestionAtExit}),
                         [](const ::testing::TestParamInfo<SaveCase>& p) { return std::string(p.param.name); });

enum class AtExit { Cancel, Drop, DialogCancelled };

struct ExitCase {
  const char* name;
  AtExit answer;
  // Expected visibility after "Beenden"; it also decides whether the test waits for the window to
  // close.
  bool windowStays;
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class TempJobFileExit : public TempJobFileStart, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(TempJobFileExit, ChangesOnlyInTheTemporaryFileAreAskedFor) {
  const ExitCase& c = GetParam();
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  ScriptedDialogHooks dialogs;
  app.SetDialogs(&dialogs);
  SetSource(w, "/daten/belege");
  // The program's own save (a run, a job switch) writes the temporary file: the change
  // is still only there.
  ASSERT_TRUE(A_SichernExecute(app));
  EXPECT_TRUE(dialogs.saveRequests.empty()) << "the program's own saves never ask";
  // Cancel answers with abort, Drop with no and DialogCancelled with yes. In the last case no file
  // name is scripted, so the save dialog is asked once and yields none, and the window stays.
  answering.answer = c.answer == AtExit::Cancel ? kMrAbort : c.answer == AtExit::Drop ? kMrNo : kMrYes;
  w.Action("A_Beenden")->trigger();
  if (c.windowStays) Pump();
  else ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }, 180000));
  EXPECT_EQ(answering.questions.size(), 1U);
  EXPECT_EQ(dialogs.saveRequests.size(), c.answer == AtExit::DialogCancelled ? 1U : 0U);
  EXPECT_EQ(w.isVisible(), c.windowStays);
  app.SetDialogs(nullptr);
  w.close();
  // None of the three cases may leave the default job file behind, as no save was completed under
  // that name.
  EXPECT_FALSE(FileExists(DefaultJobFile()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TempJobFileExit,
                         ::testing::Values(ExitCase{"Cancel", AtExit::Cancel, true},
                                           ExitCase{"Drop", AtExit::Drop, false},
                                           ExitCase{"SaveDialogCancelled", AtExit::DialogCancelled, true}),
                         [](const ::testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.name); });

// Without any change of the user's the exit asks nothing: an empty job is nothing lost.
TEST_F(WindowTest, TempJobFileWithoutChangesClosesWithoutQuestion) {
  AnsweringBoxes answering;
  SetUiHost(&answering);
  in.args = {};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  w.Action("A_Beenden")->trigger();
  ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }, 180000));
  EXPECT_TRUE(answering.questions.empty());
  // The host is set back to the fixture's boxes because the local one ends with this test.
  SetUiHost(&boxes);
}

}  // namespace
}  // namespace kv
