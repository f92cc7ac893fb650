// What users read besides the options: the log book in a font of fixed width, Qt's own
// dialog texts in German.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPlainTextEdit>

#include "WindowTestUtil.h"
#include "app/QtTranslations.h"

namespace kv {
namespace {

using test::WindowTest;

class WindowTexts : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
};

TEST_F(WindowTexts, LogBookMemosUseAFixedWidthFont) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  for (const char* name : {"dxMemoAll", "dxMemoErr", "dxMemoFile", "dxMemoSql"}) {
    SCOPED_TRACE(name);
    QPlainTextEdit* memo = w.Memo(name);
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
  }
  w.close();
}

TEST(QtTranslations, QtsDialogTextsAreGerman) {
  QObject owner;
  ASSERT_TRUE(InstallQtGermanTranslations(&owner)) << QtTranslationsFolder().toStdString();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Suchen in:");
}

}  // namespace
}  // namespace kv
