// Linked into the window and widget test programs: one QApplication for all their tests
// (offscreen unless the caller chose a platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>

namespace {

class QtAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[sizeof(KV_TEST_PROGRAM)] = KV_TEST_PROGRAM;
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

[[maybe_unused]] testing::Environment* const kQtApp = testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// A window that a test closes asks the application to end (its close posts
// QCoreApplication::exit). Taken outside the application's loop, that request stays in
// force: every later QDialog::exec and QEventLoop::exec of the process returns at once,
// and a dialog the next test waits for never shows. After each test the application's
// loop runs once, takes such a request and deletes what was left for deleteLater, so
// the next test starts with an application that is not ending.
class SettleApplication : public testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const testing::TestInfo&) override {
    if (!qApp) return;
    // A timer of this scope: none of it is left for the next test.
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    end.start(0);
    // Ends with the first request to end: the test's own or the timer's.
    (void)QCoreApplication::exec();
  }
};

struct SettleApplicationInstalled {
  SettleApplicationInstalled() { testing::UnitTest::GetInstance()->listeners().Append(new SettleApplication); }
} const kSettleApplication;

}  // namespace
