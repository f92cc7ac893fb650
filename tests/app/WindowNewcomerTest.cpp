// The newcomer's path of the README through the real window: a new job file, a preset
// from the menu, source and target typed, saved, started, the protocol read.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::WindowTest;

class WindowNewcomer : public WindowTest {};

void Type(QWidget* w, const std::string& text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, QString::fromStdString(text));
}

TEST_F(WindowNewcomer, PresetSourceTargetSaveStartAndProtocol) {
  const std::string src = root + "/home/share", dst = root + "/home/mirror";
  fs::create_directories(src + "/2026/belege");
  ASSERT_TRUE(WriteFileAtomic(src + "/liste.txt", "a"));
  ASSERT_TRUE(WriteFileAtomic(src + "/2026/belege/r1.pdf", "pdf"));
  fs::create_directories(dst);
  ASSERT_TRUE(WriteFileAtomic(dst + "/alt.txt", "weg"));
  in.args = {root + "/home/nacht.kvc"};

  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  QAction* clone = nullptr;
  for (QAction* a : w.findChild<QMenu*>(QStringLiteral("Voreinstellungen"))->actions())
    if (a->objectName() == QStringLiteral("OptSetClone")) clone = a;
  ASSERT_NE(clone, nullptr);
  clone->trigger();
  w.ShowPage("Auswahl");
  Pump();
  Type(w.Binder().Editor("SuchPfad"), src);
  Type(w.Binder().Editor("ZielPfad"), dst);
  Pump();
  ASSERT_TRUE(w.Action("A_Sichern")->isEnabled());
  EXPECT_TRUE(w.FormKeyDown(Qt::Key_S, Qt::ControlModifier, w.Binder().Editor("ZielPfad")));
  Pump();
  EXPECT_FALSE(w.Action("A_Sichern")->isEnabled());
  EXPECT_EQ(IniFile(root + "/home/nacht.kvc").ReadString("job0", "OptSubPfad_Checked", ""), "True");

  w.Action("A_Start")->trigger();
  ASSERT_TRUE(RunUntil([&] { return fs::exists(dst + "/2026/belege/r1.pdf"); }));
  EXPECT_TRUE(fs::exists(dst + "/liste.txt"));
  EXPECT_FALSE(fs::exists(dst + "/alt.txt"));  // the mirror removes what the source lacks
  Pump();
  w.ShowPage("Protokoll");
  // "Speichern" tells the truth after the run as well.
  EXPECT_EQ(w.Action("A_Sichern")->isEnabled(), app.Session.HasChanged);
  EXPECT_FALSE(w.Memo("dxMemoAll")->toPlainText().isEmpty());
  w.close();
}

}  // namespace
}  // namespace kv
