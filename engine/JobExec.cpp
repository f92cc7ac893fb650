// Job execution: JobStart with the repetitions over the counter range, JobInit,
// JobEnde, the programs before and after the job and the network logins.
#include <algorithm>
#include <climits>
#include <exception>
#include <new>

#include "engine/MemoText.h"
#include "engine/Engine.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/Stopwatch.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/JobVariables.h"
#include "jobs/auto/ReleaseWindow.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "platform/FileTimes.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool ErrorLimitReached(Engine& e) { return e.ReachedErrorLimits().any(); }

// A part of the age setting as the step back from the start. A stored value may be any
// number: one beyond the int range (no date lies that far back or ahead) stays beyond it.
int StepBack(long long stored) {
  // The clamp must come before the cast, and it ends at -INT_MAX because the negation of INT_MIN
  // does not fit an int. A stored 5 gives -5, a stored -3 gives 3 (ahead of the start), and
  // 5000000000 gives -2147483647.
  return static_cast<int>(-std::clamp(stored, static_cast<long long>(-INT_MAX), static_cast<long long>(INT_MAX)));
}

}  // namespace

// Runs one job: release test and logins once, then for each repetition JobInit, the programs
// before, JobRun, the programs after and JobEnde. A kvnBreak that stands before JobRun skips it
// and the programs after; once JobRun has begun, only BreakAll holds those programs back. JobEnde
// follows in either case. An exception other than bad_alloc ends the job with a line in the error
// log.
void Engine::JobStart() {
  try {
    const bool loop = Checked("JobCountLoop");
    long long from = 0, to = 0, step = 1;
    // Only a maximum above the minimum repeats the job: from 1 to 10 by 3, rep takes 1, 4, 7 and
    // 10, which makes four repetitions. Otherwise from and to stay 0 and the body runs once. rep
    // merely counts the repetitions; the JobCounter option is advanced in JobEnde.
    if (loop && Value("JobCountMax") > Value("JobCountMin")) {
      O("JobCounter").SetValue(Value("JobCountMin"));
      from = Value("JobCountMin");
      to = Value("JobCountMax");
      step = Value("JobCountPlus");
    } else if (!ErrorLimitReached(*this) && !app_.BreakAll && !app_.HaltRequested()) {
      // A break left by an earlier job must not keep this one from running. It stays when an error
      // limit is reached, all jobs are broken off or a halt is requested.
      app_.kvnBreak = false;
    }
    // A step below 1 (only a hand-edited job file) would never end the loop.
    if (step < 1) step = 1;
    if (app_.BreakAll) return;
    if (!ChkFreigabeZeit(app_)) return;
    ++(Checked("OptTest") ? RunFiles.dryJobs : RunFiles.realJobs);
    NetLogins();

    for (long long rep = from; rep <= to; rep += step) {
      if (loop) {
        Session().RunStartTime = Now();
        if (!app_.HaltRequested()) {
          ClearDirCounters();
          ClearFileCounters();
          if (!ErrorLimitReached(*this)) app_.kvnBreak = false;
        }
      }
      JobInit();
      // The result is not used: a shortage is reported and counted, but does not by itself keep
      // the job from starting.
      ChkDiskFreeAll();
      if (!app_.kvnBreak) {
        if (Checked("OptExtern")) JobHtmlDatenRun();
        if (Checked("APV")) {
          const LineRoute route = JobLineRoute(ProgramPoint::BeforeJob, kProgramBeforeJob);
          if (route == LineRoute::HtmlPart)
            Services().Web->RunHtmlPart(*this, 0);
          else if (route == LineRoute::DataPart)
            Services().Data->RunDataPart(*this, DataPhase::OnDemand);
          else
            RunJobProgram(kProgramBeforeJob, Checked("APF") ? "kvnBreak-5" : nullptr);
        }
        if (Checked("OptExtern") && Checked("APVD1")) FileProgram(true);
      }
      Services().Programs->JoinProgramProtocol(*this, Expand(Text("APLV")));
      if (app_.kvnBreak) {
        DebugTrace(".");
        DebugTrace("Kein JobRun wegen kvnBreak = true");
        DebugTrace(".");
      } else {
        if (Checked("APW2")) {
          MemoAdd(Log().dxMemoAll, "| " + FileStampText(Now()) + " : " + Text("APZ2") + " Sekunden warten ...");
          // APZ2 is in seconds and the wait in milliseconds, so 5 becomes 5000. The stop test
          // leaves out the disk check, which could count an error and write a report each time it
          // is asked during the wait.
          WaitMSecUnless(Value("APZ2") * 1000, [this] { return StopTest(false); });
        }
        JobRun();
        if (Checked("NoFilesStop") && ProcessedFiles(Files) == 0) {
          MemoAdd(Log().dxMemoAll, "| " + FileStampText(Now()) + " : " +
                                       " Opt.[x] Keine Datei(en) verarbeitet, alle Aufträge anhalten");
          DebugTrace("kvnBreak-NoFilesStop");
          // BreakAll skips the programs after this job and, while it stands, makes JobStart return
          // before its logins.
          app_.BreakAll = true;
          app_.kvnBreak = true;
          app_.AllJobsHalted = true;
        }
        if (!app_.BreakAll) {
          if (Checked("OptExtern") && Checked("APND1")) FileProgram(false);
          if (Checked("APN")) ProgramAfterJob();
          Services().Programs->JoinProgramProtocol(*this, Expand(Text("APLN")));
        }
      }
      JobEnde();
      Services().Data->DisconnectAll(*this, DisconnectMode::WhenIdle);
      // Item 0, or no item at all (a negative index), asks for no command. A command is only noted
      // here, and the break is set with it.
      const int command = O("OptWindows").ItemIndex();
      if (command > 0) {
        SystemCommand = command;
        app_.kvnBreak = true;
      }
    }
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    MemoAdd(Log().dxMemoErr, std::string("JobStart : ") + e.what());
  }
}

// RouteOf gets the program text both as written and expanded, and its answer decides between a web
// part, a data part and an ordinary program.
LineRoute Engine::JobLineRoute(ProgramPoint point, const ProgramLineOptions& row) {
  const std::string program = Text(row.program);
  return Services().Programs->RouteOf({point, program, Expand(program), ""});
}

// Runs the program after the job at most once. With neither APN2 nor APN3 set it runs without a
// condition. Otherwise each set option is one reason to run: APN2 that files were processed, APN3
// checked that errors were counted, APN3 grayed that none were. With APN2 and APN3 both checked, 0
// files and 2 errors, the APN2 test fails and the APN3 test starts it.
void Engine::ProgramAfterJob() {
  auto runIt = [&](const char* trace) {
    const LineRoute route = JobLineRoute(ProgramPoint::AfterJob, kProgramAfterJob);
    if (route == LineRoute::HtmlPart)
      Services().Web->RunHtmlPart(*this, 0);
    else if (route == LineRoute::DataPart)
      Services().Data->RunDataPart(*this, DataPhase::OnDemand);
    else
      RunJobProgram(kProgramAfterJob, Checked("APF") ? trace : nullptr);
  };
  const CheckState n3 = O("APN3").State();
  bool ran = false;
  if (!Checked("APN2") && n3 == CheckState::Unchecked) {
    runIt("kvnBreak-6");
    ran = true;
  }
  if (!ran && Checked("APN2") && ProcessedFiles(Files) > 0) {
    runIt("kvnBreak-7");
    ran = true;
  }
  if (!ran && n3 == CheckState::Checked && app_.ErrorCountAll > 0) {
    runIt("kvnBreak-8");
    ran = true;
  }
  if (!ran && n3 == CheckState::Grayed && app_.ErrorCountAll == 0) runIt("kvnBreak-9");
}

void Engine::JobHtmlDatenRun() {
  Services().Web->RunHtmlPart(*this, 0);
  Services().Data->RunDataPart(*this, DataPhase::JobLevel);
}

void Engine::JobInit() {
  try {
    // Stopwatch 6 runs until JobEnde, which prints its time as the job's duration.
    StartUhr(6);
    ArchiveBitReference = Now() - 8.0;
    StringList& all = Log().dxMemoAll;
    const TDateTime start = Session().RunStartTime;
    if (SummeLog()) {
      StringList& mon = Log().dxMemoMonitor;
      // The monitor lines are moved, not copied: clearing them keeps the next repetition or job
      // from listing them again.
      if (mon.Count() > 0) {
        MemoAdd(all, "+" + MinusLine());
        MemoAdd(all, "| Monitor");
        for (const std::string& line : mon) MemoAdd(all, "|   " + line);
        mon.Clear();
      }
      MemoAdd(all, "+" + MinusLine());
      MemoAdd(all, "| " + Expand(Session().EditJob));
      MemoAdd(all, "| Referenz1 : " + DateTimeToStr(start) + " - Zähler : " + std::to_string(Value("JobCounter")) +
                       " + " + std::to_string(Value("JobCountPlus")) + " = " + std::to_string(Value("JobCountMax")));
      MemoAdd(all, "| Referenz2 : " + DateTimeToStr(RunStartStamp));
      MemoAdd(all, "|" + MinusLine());
      if (!Checked("OptExtern") || SyncSearchActive) {
        const CheckState bit = O("OptArchivBit").State();
        if (bit == CheckState::Unchecked) {
          MemoAdd(all, Checked("OptArchivBit2") ? "|  Dasimode : ArchivBit" : "|  Dasimode : Normal");
        } else {
          const bool diff = bit == CheckState::Grayed;
          MemoAdd(all, diff ? "|  Dasimode : Differenziell" : "|  Dasimode : Inkrementell");
          const int day = IsoDayOfWeek(RunStartStamp);
          const std::string name = DayNameShort(RunStartStamp);
          if (O("OptArchivBitWTVoll").ItemChecked(day - 1))
            MemoAdd(all, "|  Aktuell  : Volles Backup          " + name);
          else
            MemoAdd(all, (diff ? "|  Aktuell  : Differenzielles Backup " : "|  Aktuell  : Inkrementelles Backup  ") + name);
          MemoAdd(all, "|  Option 1.Wochentag ist Sonntag KW " + WeekNumberSunText(RunStartStamp));
          MemoAdd(all, "|                         Montag  KW " + WeekNumberText(RunStartStamp));
        }
        MemoAdd(all, "|" + MinusLine());
      }
    }
    if (app_.A_Selected.Tag == 0) {
      O("ProgLastDate").SetDate(DateOnly(start));
      O("ProgLastTime").SetTime(TimeOnly(start));
    }
    O("JobLastDate").SetDate(DateOnly(start));
    O("JobLastTime").SetTime(TimeOnly(start));
    for (auto& hook : Session().RefreshButtonEditHints) hook(Session());
    if (Value("JobCounter") < Value("JobCountMin")) O("JobCounter").SetValue(Value("JobCountMin"));
    // The save comes after the dates and the raised counter are set, so that they are already in
    // place when it runs.
    if (Session().JobList.Count() > 0) (void)A_SichernExecute(Session());  // a failed save is reported by the save itself; the run goes on
    // The age limit is counted back from the start of this repetition: a 2 in sollTage and 0
    // elsewhere gives the same time two days earlier. It is kept as a packed file date.
    const TDateTime age = IncDateTime(start, StepBack(Value("sollJahre")), StepBack(Value("sollMonate")),
                                      StepBack(Value("sollTage")), StepBack(Value("sollStunden")),
                                      StepBack(Value("sollMinuten")), StepBack(Value("sollSekunden")));
    AgeReference = DateTimeToFileDate(age);
    if (Debug1) DebugTrace("JobInit age-Soll = " + DateTimeToStr(FileDateToDateTime(AgeReference)));

    SourceAttrMask = 0;
    AttributeRule attributes;
    struct Bits {
      const char* q;
      const char* k;
      const char* z;
      int bit;
    };
    static const Bits kBits[] = {{"OptAQR", "OptAKR", "OptAZR", 0x01},
                                 {"OptAQH", "OptAKH", "OptAZH", 0x02},
                                 {"OptAQY", "OptAKY", "OptAZY", 0x04},
                                 {"OptAQA", "OptAKA", "OptAZA", 0x20}};
    // Each row treats one attribute bit in three ways. A checked q option adds it to
    // SourceAttrMask. An unchecked k option takes it out of the keep mask. The z option has three
    // states: checked puts the bit into the set mask, unchecked takes it out of the and mask,
    // grayed changes neither. With OptAZR checked, 0x01 enters AttrSetMask.
    for (const Bits& b : kBits) {
      if (O(b.q).State() == CheckState::Checked) SourceAttrMask |= b.bit;
      if (O(b.k).State() == CheckState::Unchecked) attributes.AttrKeepMask &= ~b.bit;
      const CheckState z = O(b.z).State();
      if (z == CheckState::Checked) attributes.AttrSetMask |= b.bit;
      if (z == CheckState::Unchecked) attributes.AttrAndMask &= ~b.bit;
    }
    // Assigned only when complete, so an exception on the way leaves the previous CopyAttributes
    // as a whole and not a half-built rule.
    CopyAttributes = attributes;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("JobInit", e.what());
  }
}

// Closes a repetition, also one whose JobRun was skipped: searches the program protocols, advances
// the counter, writes the summary and saves the job. The counter must move before the save, or the
// next start would find the old one.
void Engine::JobEnde() {
  try {
    if (CheckedOrGrayed("OptProtFind")) {
      for (const char* p : {"APLV", "APLN", "APVDPL", "APNDPL"}) Services().Programs->FindProgramProtocolErrors(*this, Expand(Text(p)));
    }
    Option& counter = O("JobCounter");
    counter.SetValue(counter.Value() + Value("JobCountPlus"));
    bool wrapped = false;
    // Reaching the maximum is enough to wrap: with minimum 1, maximum 10 and step 1, a 9 becomes
    // 10 and is at once set back to 1. A maximum of 0 or less lets the counter grow without end.
    if (Value("JobCountMax") > 0 && counter.Value() >= Value("JobCountMax")) {
      counter.SetValue(Value("JobCountMin"));
      wrapped = true;
    }
    if (SummeLog()) {
      StringList& all = Log().dxMemoAll;
      MemoAdd(all, "|" + MinusLine());
      MemoAdd(all, "| " + Expand(Session().EditJob));
      MemoAdd(all, "| Dauer : " + StopUhrDHMS(6));
      // The counter is already back at the minimum here, so the line shows the maximum that was
      // reached.
      if (Checked("JobCountHalt") && wrapped) {
        MemoAdd(all, "| Zähler: " + std::to_string(Value("JobCountMax")));
        MemoAdd(all, "| Endstand erreicht, Automatik angehalten");
      } else {
        MemoAdd(all, "| Zähler: " + std::to_string(counter.Value()));
      }
      MemoAdd(all, "+" + MinusLine());
      MemoAdd(all, ".");
    }
    StopUhr(6);
    (void)SaveJob(Session());  // a failed save is reported by the save itself; the run goes on
    // The halt comes after the save, so the counter has already been set back to the minimum when
    // the job is stored.
    if (Checked("JobCountHalt") && wrapped) A_HaltExecute();
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("JobEnde", e.what());
  }
}

}  // namespace kv
