// The presets in the menu "Auftrag" / "Voreinstellungen": each sets the options it names
// in the editors and marks the job as changed.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

// A job that moves files and keeps the program-wide "SaveKonfig" off.
constexpr const char* kMovingJob =
    "[JobList]\r\n0Verschieben=1\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/daten\r\nOptMove_Checked=True\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nSaveKonfig_Checked=False\r\n\r\n";

// The action is the objectName of the menu entry, and both lists hold option names. An option in
// neither list is not checked, so a new effect of a preset goes unnoticed until it is listed here.
struct PresetCase {
  const char* name;
  const char* action;
  std::vector<const char*> checked;
  std::vector<const char*> unchecked;
  friend void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }
};

// The job starts with OptMove on, so its place in every unchecked list proves that each preset
// clears it. SaveKonfig starts off: "Copy" must leave it off, while "Standard" must turn it on.
const PresetCase kPresets[] = {
    {"Copy", "OptSetDefault", {"ErrorLog", "OptNurNeu", "MaxErrorsStop"}, {"OptMove", "OptSubPfad", "SaveKonfig"}},
    {"Sync", "OptSetAbgleich", {"OptAbgleich", "OptNurNeu"}, {"OptMove", "OptSubPfad"}},
    {"Xcopy", "OptSetUpdate", {"OptSubPfad", "OptEmptyFolderCopy"}, {"OptMove", "OptAbgleich"}},
    {"Clone", "OptSetClone", {"OptAbgleich", "OptSubPfad", "OptEmptyFolderCopy"}, {"OptMove"}},
    {"Standard", "OptStandard", {"SaveKonfig", "SaveLog", "OptNurNeu"}, {"OptMove"}},
    {"ClearAll", "OptClear", {}, {"OptMove", "OptNurNeu", "ErrorLog"}},
};

class WindowPresets : public WindowTest, public ::testing::WithParamInterface<PresetCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(WriteFileAtomic(file, kMovingJob));
    in.args = {file};
  }
};

TEST_P(WindowPresets, MenuEntrySetsTheEditorsAndMarksTheJob) {
  const PresetCase& c = GetParam();
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  auto* menu = w.findChild<QMenu*>(QStringLiteral("Voreinstellungen"));
  ASSERT_NE(menu, nullptr);
  QAction* preset = nullptr;
  // The entry is found by objectName, so its caption may change without breaking the test.
  for (QAction* a : menu->actions())
    if (a->objectName() == QString::fromUtf8(c.action)) preset = a;
  ASSERT_NE(preset, nullptr);
  // A disabled action would ignore the trigger; stopping here shows that cause instead of a row of
  // wrong check boxes.
  ASSERT_TRUE(preset->isEnabled());
  preset->trigger();
  Pump();
  // The cast gives null for any editor that is not a TkvCheckBox, so the case table may name only
  // check box options.
  auto box = [&](const char* name) { return qobject_cast<TkvCheckBox*>(w.Binder().Editor(name)); };
  for (const char* n : c.checked) EXPECT_TRUE(box(n)->Checked()) << n;
  for (const char* n : c.unchecked) EXPECT_FALSE(box(n)->Checked()) << n;
  EXPECT_TRUE(w.Action("A_Sichern")->isEnabled());
  w.close();
}

// The case name ends the test name, as in
// Each/WindowPresets.MenuEntrySetsTheEditorsAndMarksTheJob/Copy, so it must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(Each, WindowPresets, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<PresetCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kv
