// The test box of page "Monitor": "  starten " starts a real monitor on the job's source
// folder and its events show in the memo and the labels, "  stoppen " stops it,
// "  Ereignisse löschen " clears the memo; a start that cannot watch says why.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "WindowTestUtil.h"
#include "app/MonitorTestBox.h"
#include "controls/kvlbledt.h"
#include "foundation/GuiThread.h"

namespace kv {
namespace {

using test::WindowTest;

struct BoxCase {
  const char* name;
  bool folderThere;
  bool kindChosen;  // "Änderung der Dateinamen"
  const char* afterStart;  // a line of the memo after "  starten "
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

const BoxCase kCases[] = {
    {"WatchesTheSourceFolder", true, true, "Monitor 0 eingeschaltet"},
    {"NoChangeKindChosen", true, false,
     "Monitor 0 nicht gestartet: keine Änderungsart gewählt (Seite Monitor, „Ereignisse die überwacht werden sollen“ "
     "ankreuzen)"},
    {"SourceFolderMissing", false, true, "Fehler: "},
};

class WindowMonitorTestBox : public WindowTest, public ::testing::WithParamInterface<BoxCase> {
 protected:
  // The program hands the monitor's events to the GUI thread as main() does.
  void SetUp() override {
    WindowTest::SetUp();
    SetGuiPoster([](GuiCall call) { QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection); });
  }
  void TearDown() override {
    SetGuiPoster({});
    WindowTest::TearDown();
  }
  bool MemoHas(TKARVENOF& w, const std::string& part) {
    return w.MonitorTest()->Memo()->toPlainText().toStdString().find(part) != std::string::npos;
  }
};

TEST_P(WindowMonitorTestBox, StartsAndStopsAMonitorAndShowsItsEvents) {
  const BoxCase& c = GetParam();
  const std::string src = root + "/home/eingang mit Blank";
  if (c.folderThere) std::filesystem::create_directories(src);
  ASSERT_TRUE(WriteFileAtomic(file, "[JobList]\r\n0Eingang=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src +
                                        "\r\nOptFolderMonFileName_Checked=" + (c.kindChosen ? "True" : "False") +
                                        "\r\nOptFolderMonDoNew_Checked=True\r\n\r\n[common]\r\nFormVersion=0\r\n\r\n"));
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Monitor");
  Pump();
  MonitorTestBox* box = w.MonitorTest();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), QStringLiteral(" Testinfo "));
  EXPECT_EQ(box->Button(0)->text(), QStringLiteral("  starten "));
  EXPECT_EQ(box->Button(1)->text(), QStringLiteral("  stoppen "));
  EXPECT_EQ(box->Button(2)->text(), QString::fromUtf8("  Ereignisse löschen "));
  EXPECT_EQ(box->Memo()->LabelCaption(), QStringLiteral("  Ereignisse"));
  EXPECT_TRUE(box->Memo()->ReadOnly());
  EXPECT_EQ(box->LastEventFile()->LabelCaption(), QStringLiteral("Ereignis"));
  EXPECT_EQ(box->LastEventTime()->LabelCaption(), QStringLiteral("um"));

  box->Button(0)->click();
  ASSERT_TRUE(RunUntil([&] { return MemoHas(w, c.afterStart); }, 20000))
      << box->Memo()->toPlainText().toStdString();
  if (c.folderThere && c.kindChosen) {
    const std::string added = src + "/Brief an Jörg.txt";
    std::ofstream(added) << "Hallo";  // made in place: one "Neu" of its own name
    ASSERT_TRUE(RunUntil([&] { return MemoHas(w, "Ereignis: " + added + " - Neu - Start OK"); }, 20000))
        << box->Memo()->toPlainText().toStdString();
    EXPECT_EQ(box->LastEventFile()->Caption().toStdString(), added);
    EXPECT_FALSE(box->LastEventTime()->Caption().isEmpty());
    box->Button(1)->click();
    ASSERT_TRUE(RunUntil([&] { return MemoHas(w, "Monitor 0 ausgeschaltet"); }, 20000));
  }
  box->Button(2)->click();
  EXPECT_TRUE(box->Memo()->toPlainText().isEmpty());
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowMonitorTestBox, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
