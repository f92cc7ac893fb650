// The Extern page in the window (offscreen): its controls and buttons, the job page's
// overview fields, run now through the window's own program runner, the wait-time hint.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

class ExternPageWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
  static bool Has(const StringList& memo, const std::string& part) {
    for (const std::string& l : memo)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ExternPageWindow, ControlsButtonsAndOverview) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1200, 800);
  w.show();
  w.ShowPage("Extern");
  Pump();
  for (const char* name : {"XPV", "XPRV", "XPAV", "XPLV", "XPW", "XPZ", "XPX", "XPF", "XPAllways", "APF",
                           "OptProtFindText", "OptProtFind", "APRV", "APVDPR", "APNDPP", "APRN", "APZ"})
    EXPECT_NE(w.Binder().Editor(name), nullptr) << name;
  auto* program = qobject_cast<TkvButtonEdit*>(w.Binder().Editor("XPRV"));
  ASSERT_NE(program, nullptr);
  ASSERT_EQ(program->ButtonCount(), 3);
  EXPECT_EQ(program->Button(0)->toolTip().toStdString(), "Programm auswählen");
  EXPECT_EQ(program->Button(1)->toolTip().toStdString(), "Variable einfügen");
  EXPECT_EQ(program->Button(2)->toolTip().toStdString(), "Programm starten");
  auto* fileParams = qobject_cast<TkvButtonEdit*>(w.Binder().Editor("APVDPP"));
  ASSERT_NE(fileParams, nullptr);
  EXPECT_EQ(fileParams->Button(0)->text().toStdString(), "D");
  EXPECT_EQ(fileParams->Button(0)->toolTip().toStdString(), "Datenfunktion mit jeder Datei ausführen");

  // The per-file pages' information labels.
  int infos = 0;
  for (const char* name : {"APVD1Note", "APND1Note"})
    for (QLabel* l : w.findChildren<QLabel*>(QString::fromUtf8(name)))
      infos += l->text().startsWith(QStringLiteral("Der Aufruf erfolgt nur bei Dateien")) ? 1 : 0;
  EXPECT_EQ(infos, 2);

  // The overview of the job page follows the edits.
  program->setText(QStringLiteral("/bin/echo"));
  qobject_cast<TkvButtonEdit*>(w.Binder().Editor("XPAV"))->setText(QStringLiteral("hallo"));
  Pump();
  TkvTextEdit* overview = w.DisplayField("XPRV2");
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(overview->Text().toStdString(), "/bin/echo hallo");

  // Per-file parameters' "D" puts the data command into the program.
  fileParams->ClickButton(0);
  EXPECT_EQ(app.Session.Opt("APVDPR").Text(), "xDaten");

  // Run now: the question, then the line with its own options.
  app.Session.Opt("XPW").SetChecked(true);
  app.Session.Opt("XPZ").SetValue(5);
  program->ClickButton(2);
  EXPECT_TRUE(RunUntil([&] { return Has(app.Log.dxMemoAll, "( /bin/echo hallo ... ) normal beendet"); }));
  EXPECT_EQ(boxes.shown.front(), "QExternes Programm starten ?");

  // The wait-time hint, and the system memo's note of the control.
  QWidget* xpz = w.Binder().Editor("XPZ");
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), xpz->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(xpz, &help);
  EXPECT_TRUE(Has(app.Log.dxMemoSystem, "ApplicationEvents1ShowHint XPZ"));

  w.resize(1200, 1400);
  Pump();
  const QImage shot = w.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) shot.save(QString::fromUtf8(dir) + "/extern-page.png");
  w.close();
}

}  // namespace
}  // namespace kv
