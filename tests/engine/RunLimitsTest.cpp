// The limits of a run: memory that runs out ends the run with an error and the program
// closes even without "/stop"; a root beyond the path length is refused once; a halt
// ends the waits.
#include <gtest/gtest.h>

#include <new>

#include "EngineFixture.h"
#include "platform/EventPump.h"

namespace kv::test {
namespace {

class ThrowingServices : public ProgramRunner, public ProtocolSink {
 public:
  bool inProgram = false, inProtocol = false;
  int programs = 0;
  bool RunProgram(RunContext&, const ProgramLine&) override {
    ++programs;
    if (inProgram) throw std::bad_alloc();
    return true;
  }
  void SaveProtocol(RunContext&) override {
    if (inProtocol) throw std::bad_alloc();
  }
  void BuildProtocol(RunContext&, ProtocolKind) override {
    if (inProtocol) throw std::bad_alloc();
  }
  RunServices All() {
    RunServices s;
    s.Programs = this;
    s.Protocol = this;
    return s;
  }
};

class OutOfMemoryTest : public EngineTest {};

TEST_F(OutOfMemoryTest, TheRunEndsWithAnErrorAndTheProgramCloses) {
  struct Case {
    const char* name;
    bool inProgram, inProtocol;
  };
  for (const Case& c : {Case{"a program before each file", true, false}, Case{"the protocol", false, true}}) {
    SCOPED_TRACE(c.name);
    ThrowingServices services;
    services.inProgram = c.inProgram;
    services.inProtocol = c.inProtocol;
    engine.SetServices(services.All());
    Make("src/a.txt", "a", Now());
    Make("src/b.txt", "b", Now());
    Check("APVD1");
    Set("APVDPR", "prog");
    app.Optionen = "/run";  // no "/stop"
    app.Log.dxMemoErr.Clear();
    host.closeRequested = false;
    app.A_Start.Tag = 0;

    engine.A_StartExecute();
    engine.Timer1Timer();  // runs the armed start
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Nicht genügend Arbeitsspeicher"));
    EXPECT_FALSE(app.Session.RunActive);
    if (c.inProgram) {
      EXPECT_EQ(services.programs, 1);  // the walk went no further
    }
    ASSERT_TRUE(host.timer1);
    engine.Timer1Timer();
    EXPECT_TRUE(host.closeRequested);
  }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

class RunWaitTest : public EngineTest {};

TEST_F(RunWaitTest, ARootBeyondThePathLengthIsRefusedOnce) {
  UncheckPassOptions();
  Make("src/a.txt", "a", Now());
  Make("src/sub/b.txt", "b", Now());
  std::string deep = tmp.Path("dst");
  while (deep.size() < 5000) deep += "/x";
  Set("ZielPfad", deep);
  engine.Run(PassMode::Copy);
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Pfad zu lang (5"));
  EXPECT_TRUE(SortedNames(tmp.Path("dst")).empty());
}

TEST_F(RunWaitTest, AHaltEndsTheWaitBeforeAJob) {
  UncheckPassOptions();
  Check("APW2");
  app.Session.Model().SetValue("APZ2", 2);  // two seconds: some 200 looks at the window's events
  int pumps = 0;
  SetMessagePump([&] {
    ++pumps;
    app.A_Halt.Tag = 1;  // the halt button, pressed during the wait
  });
  engine.JobStart();
  SetMessagePump({});
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "Sekunden warten ..."));
  EXPECT_LE(pumps, 3);  // the wait ended at its first look
}

}  // namespace
}  // namespace kv::test
