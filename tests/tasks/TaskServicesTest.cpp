/*
 * Checks that TaskServices, once attached to an engine, supplies the protocol service and the
 * new-log-book hook. The fixture fixes the clock and attaches the services; the tests then call
 * through the engine and read the results from the services' lists and from the files written.
 */
#include "tasks/TaskServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "platform/DateTime.h"
#include "platform/FileBytes.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

using test::Read;

TDateTime Clock() { return EncodeDateTime(2026, 3, 5, 14, 7, 9, 42); }

class TaskServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(&Clock);
    app.Session.SetJobFileName(t.Path("auftrag.kvc"));
    app.Session.Opt("AuftragInfo").SetText("Beschreibung");
    app.Session.Opt("LogDatei").SetText("");
    services.AttachTo(engine);
  }
  // The clock override outlives the fixture, so it is taken back for later tests.
  void TearDown() override { SetClockForTesting(nullptr); }

  test::TempDir t;
  RunState app;
  TaskServices services;
  // Declared after app because it is built from it; members are constructed in order of
  // declaration.
  Engine engine{app};
};

TEST_F(TaskServicesTest, HooksFillTheListsOfTheirKind) {
  app.Log.dxMemoAll = StringList({"| Lauf"});
  engine.Services().Protocol->BuildProtocol(engine, ProtocolKind::JobDescription);
  engine.Services().Protocol->BuildProtocol(engine, ProtocolKind::Full);
  EXPECT_EQ(services.Protocol().ProtoInfoList, StringList({"Beschreibung"}));
  // The full protocol ends with an added empty line, which reappears as the second line break in
  // the saved file below.
  EXPECT_EQ(services.Protocol().ProtoList, StringList({"| Lauf", ""}));

  // A new log book of the pass driver clears the job description.
  ASSERT_TRUE(engine.OnNewLogBook);
  engine.OnNewLogBook();
  EXPECT_TRUE(services.Protocol().ProtoInfoList.Empty());
}

TEST_F(TaskServicesTest, SaveUsesTheEnginesStampAndLogFolder) {
  // The stamp differs from the fixed clock, so the file name proves which one was used; its 7
  // milliseconds become 007.
  engine.RunStartStamp = EncodeDateTime(2025, 12, 31, 23, 59, 58, 7);
  engine.LogFolder = t.Path("protokolle");
  app.Log.dxMemoAll = StringList({"| Lauf"});
  // No BuildProtocol call comes first, so saving has to fill both lists itself.
  engine.Services().Protocol->SaveProtocol(engine);
  const std::string name = t.Path("protokolle/auftrag_V2025-12-31_23-59-58-007.LOG");
  EXPECT_EQ(services.Protocol().LastLogFileName, name);
  EXPECT_EQ(Read(name), "Beschreibung\r\n");
  EXPECT_EQ(Read(t.Path("protokolle/auftrag_V2025-12-31_23-59-58-007_V.LOG")), "| Lauf\r\n\r\n");
}

TEST_F(TaskServicesTest, SaveBeforeAnyRunTakesNowAndTheOptionFolder) {
  // Neither stamp nor folder was set on the engine: the stamp falls back to the clock, and the
  // folder stays without a value.
  const ProtocolRun run = ProtocolRunOf(engine);
  EXPECT_EQ(run.RunStartStamp, Clock());
  EXPECT_FALSE(run.LogFolder.has_value());
}

}  // namespace
}  // namespace kv
