// Linked into the window and widget test programs: one QApplication for all their tests
// (offscreen unless the caller chose a platform).
#include <gtest/gtest.h>

#include <QApplication>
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

}  // namespace
