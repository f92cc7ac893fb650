#include "foundation/Startup.h"

#include <array>
#include <chrono>
#include <exception>
#include <thread>

#include "foundation/DateUtils.h"
#include "foundation/CifsMount.h"
#include "foundation/DriveMapping.h"
#include "foundation/FileHelpers.h"
#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/IniHelpers.h"
#include "foundation/ListSave.h"
#include "foundation/LogFiles.h"
#include "foundation/MaxRunTime.h"
#include "foundation/ProcessHelpers.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RestartWait.h"
#include "foundation/SilentMode.h"
#include "foundation/StatusReporter.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/TimerStats.h"
#include "foundation/Trace.h"
#include "foundation/XBusy.h"
#include "foundation/XDialog.h"
#include "foundation/XMail.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/ProcessIdentity.h"
#include "platform/Text.h"

namespace kv {

bool TempLogSave = false;
std::string LogIniFolder;
int Bundesland = 10;
std::int64_t DashBoardInterval = 600000;
std::string DashBoardEnabled = "1";

std::unique_ptr<tXformat> xFormat;
std::unique_ptr<TThreadedTimer> xTimer;
std::unique_ptr<TThreadedTimer> xDashBoard;

namespace {

bool g_started = false;
bool g_shutDown = false;

bool SwitchOn(const IniFile& ini, const char* key) {
  int v = 0;
  return TryParseInt32(ini.ReadString("KVN", key, ""), v) && v == 1;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void TraceFree(StringList& list, const char* name) {
  DebugTrace(std::string(name) + ".free");
  FreeList(list);
}

template <typename T>
void TraceReset(std::unique_ptr<T>& object, const char* traceText) {
  DebugTrace(traceText);
  object.reset();
}

// The two threaded timers are freed guarded: an error is recorded and the shut-down
// goes on.
void FreeTimerGuarded(std::unique_ptr<TThreadedTimer>& timer, const char* name) {
  try {
    DebugTrace(std::string(name) + ".free");
    timer.reset();
  } catch (const std::exception& e) {
    const std::string line = std::string(name) + ".free " + e.what();
    if (ListExists(&DebugInfo)) DebugInfo.Add(line);
    DebugTrace(line);
  }
}

// Disables a threaded timer. Disabling joins its worker, so there is nothing left to
// wait for; only a worker that could not be joined (stopped from inside its own tick)
// gets half a second to finish before the objects it may touch are freed.
void StopTimer(TThreadedTimer* timer) {
  if (timer == nullptr) return;
  timer->SetEnabled(false);
  if (timer->Running()) SleepMs(500);
}

void LoadIfPresent(StringList& list, const std::string& file) {
  if (file.empty() || !FileExists(file)) return;
  StringList loaded;
  if (loaded.LoadFromFile(file).ok()) list = std::move(loaded);
}

void ReadProgramIni(const IniFile& ini) {
  // 7. The trace switches; from here on the trace works.
  Debug1 = SwitchOn(ini, "Debug1");
  Debug2 = SwitchOn(ini, "Debug2");
  Debug3 = SwitchOn(ini, "Debug3");
  MyDebugger = SwitchOn(ini, "MyDebugger");
  MyDebugLogSave = SwitchOn(ini, "MyDebugLogSave");
  TempLogSave = SwitchOn(ini, "TempLogSave");

  // 8. The "LOG" folder is only made; nothing else uses it.
  LogIniFolder = Trim(ini.ReadString("LOG", "LOG", ""));
  if (LogIniFolder.empty()) LogIniFolder = ProgramLogFolder();
  if (!ForceDirsW(LogIniFolder)) LogIniFolder = ProgramLogFolder();

  // 9.
  Bundesland = StrToIntDefTrim(ini.ReadString("KVN", "BUNDESLAND", "10"), 10);
  if (Bundesland == 0) Bundesland = 10;

  // The mail component's TLS trust for company relays and its time limit.
  if (xMail) {
    xMail->caFile = Trim(ini.ReadString("Mail", "CAFile", ""));
    xMail->selfSignedHost = Trim(ini.ReadString("Mail", "SelfSignedHost", ""));
    xMail->timeoutSeconds = StrToIntDefTrim(ini.ReadString("Mail", "TimeoutSeconds", "60"), 60);
    if (xMail->timeoutSeconds <= 0) xMail->timeoutSeconds = 60;
  }
}

void StartTimerStatistics() {
  const std::string debugIni = JoinPath(ExtractFileDir(GetIniFileName()), "kvndebug.ini");
  // An unreadable debug file leaves the statistics off, as a missing one does.
  const std::string value = IniReadString(debugIni, ProgramBaseName, "TIMER_MSEK", "x").value_or("x");
  if (value == "x") {
    DebugTraceList("TimeDebug.Enabled=0");
    return;
  }
  DebugTraceList("TimeDebug.Enabled=1");
  // A value that is no whole number keeps the interval of 500 ms; the statistics are
  // switched on all the same.
  int interval = 0;
  const std::string kept = std::to_string(TimerStatsInterval);
  if (TryStrToIntTrim(IniReadString(debugIni, ProgramBaseName, "TIMER_MSEK", kept).value_or(kept), interval))
    TimerStatsInterval = interval;
  if (ListExists(&TimerInfo)) TimerInfo.Add(TimerLogFile);
  DebugTraceList("TimeDebug.Timer  =" + std::to_string(TimerStatsInterval) + " mSek");
  TimerSecondsHistogram.fill(0);
}

void StartDashBoardTimer(const IniFile& ini) {
  DebugTrace("fu.initialization DashBoard");
  xDashBoard->SetOnTimer([](TThreadedTimer*) { MeldungSendTimer(); });
  std::int64_t interval = 0;
  if (!TryStrToInt64Trim(ini.ReadString("DashBoard", "Interval", "600000"), interval))
    interval = 600000;
  DashBoardInterval = interval;
  xDashBoard->SetInterval(interval);
  MeldungServer("default");
  DashBoardEnabled = ini.ReadString("DashBoard", "Enabled", "1");
  if (DashBoardEnabled == "1") xDashBoard->SetEnabled(true);
  DebugTraceList(xDashBoard->Enabled() ? "DashBoard.Enabled=1" : "DashBoard.Enabled=0");
}

// The program's name, the computer, its address, the process and the run id.
void SetIdentity() {
  ProgramBaseName = GetExeBaseName();
  ModuleTag = "fu";
  ComputerNameText = ComputerName();
  LocalIPv4Value = IdentityIPv4();
  IP4OctetForm three;
  three.threeDigits = true;
  LocalIPv4Text = IP4FormatParts(LocalIPv4Value, ".", {three, three, three, three});
  ProgramProcessId = IdentityProcessId();
  RunId = BuildRunId(LocalIPv4Value, ProgramProcessId);
}

// The foundation's components.
void CreateComponents() {
  xBusy = std::make_unique<tXbusy>();
  xFormat = std::make_unique<tXformat>();
  xDialog = std::make_unique<tXdialog>();
  xMail = std::make_unique<txmail>();
  xTimer = std::make_unique<TThreadedTimer>();
  xDashBoard = std::make_unique<TThreadedTimer>();
}

// The work lists, the XML lists and the memory stream.
void CreateWorkLists() {
  for (StringList* l : {&rsWinList, &SplitList, &SplitList1, &SplitList2, &tempFile, &tempSave,
                        &tempInfo, &tempData, &tempText, &saveInfo, &formInfo, &progInfo,
                        &UserInfo, &SQLInfo, &SQLJournal, &SQLList})
    CreateList(*l);
  DebugTrace("fu.initialization XML-Lists.Create");
  CreateList(xmlDataList);
  CreateList(xmlDataList1);
  tempMemoryStream = std::make_unique<std::string>();
  PdfViewerProcess = nullptr;
}

// The log files under the log base ("/log=" or the program's log folder); the held
// trace lines go to the trace file.
void SetLogFiles(bool traceToFile) {
  std::string base = CmdLineFolderValue("/log=");
  if (base.empty()) base = ProgramLogFolder();
  SetLogFileNames(BuildLogFileNames(base, ProgramLogFolder(), ProgramBaseName, LocalIPv4Value,
                                    ProgramProcessId, ProgramStartTime, Now()));
  if (traceToFile) SetTraceFile(TraceLogFile);
}

// The lists of the trace, the messages, the printers, the hosts and the logins.
void CreateAdditionalLists() {
  DebugTrace("fu.initialization AdditionalLists.Create");
  for (StringList* l : {&DebugInfo, &MeldeInfo, &DruckInfo, &TempList, &HostList, &PortList,
                        &UserList, &PassList, &winPrintersList, &winPrintQueue, &kvnPrintersList})
    CreateList(*l);
}

// A second start in the same month with the same address and process id goes on with
// the files of the first.
void LoadOldLists() {
  DebugTrace("fu.initialization Load Old Lists Content");
  ResetListSaveState();
  LoadIfPresent(DebugInfo, DebugLogFile);
  LoadIfPresent(MeldeInfo, MeldeLogFile);
  LoadIfPresent(SQLInfo, SqlLogFile);
  LoadIfPresent(SQLJournal, SqlJournalFile);
  DebugInfoLoadCount = DebugInfo.Count();
  MeldeInfoLoadCount = MeldeInfo.Count();
}

// There is no crash reporter on this platform; the name is kept for one.
void TraceCrashReporter() {
  DebugTraceList("fu.initialization madExcept is enabled");
  DebugTraceList("BugReport.Enabled=0");
  DebugTraceList("BugReport.FileName:" + CrashReportFile);
}

}  // namespace

bool FoundationStarted() { return g_started; }

bool FoundationStartup() {
  if (g_started) return false;
  g_started = true;
  g_shutDown = false;

  // 1. Dialogs follow the active window through their parents in the window layer.
  // 2.
  DisableGhosting();
  // 3.
  Locale().TwoDigitYearCenturyWindow = 70;
  // 4. TLS comes with the net module's libcurl, loaded when a mail or a page needs it.

  // 5.
  SetIdentity();
  // The job folders name the drives of "xmap" by their letters.
  RegisterDriveLinks();
  // A password file that an earlier version's killed login left behind.
  RemoveLeftCredentialFiles();

  // 6.
  CreateComponents();

  // 7. to 9.
  const IniFile ini = LoadProgramSettings(".INI");
  ReadProgramIni(ini);
  // The trace goes to a file under the log base, whose name is known only at step 14.
  const bool traceToFile = Debug1 || MyDebugger;
  if (traceToFile) HoldTraceLines();

  // 10.
  DebugTrace("fu.initialization TStringLists.Create");
  ProgramStartTime = Now();

  // 11.
  DebugTrace("fu.initialization MaxRunTime.Create");
  MaxRunTime = std::make_unique<TMaxRunTime>("/MaxRunTimeMinutes=" + CmdLineSwitchValue("/MaxRunTimeMinutes="));
  DebugTrace("\r\n" + MaxRunTime->Status());

  // 12. to 13.
  CreateWorkLists();

  // 14.
  SetLogFiles(traceToFile);

  // 15.
  timerInit(TimerInfo, TimerLogFile);

  // 16. to 17.
  CreateAdditionalLists();
  LoadOldLists();

  // 18.
  DebugTraceList("Prog_Info.start  =" + NowStampText());
  DebugTraceList("Prog_Info.logPath=" + LogBase);

  // 19. to 20.
  StartTimerStatistics();
  StartDashBoardTimer(ini);

  // 21.
  TraceCrashReporter();

  // 22.
  DebugTrace("fu.initialization QRCodeBitmap");
  QRCodeBitmap = std::make_unique<BitmapData>();

  // 23. to 24.
  RestartWait();
  DebugTrace("fu.initialization end");
  return true;
}

void FoundationShutdown() {
  if (!g_started || g_shutDown) return;
  g_shutDown = true;

  // 1. to 2.
  ModuleTag = "fu";
  DebugTrace("fu.finalization begin");
  DebugTrace("xDashboard MeldungFinal Programmende senden");
  MeldungFinal();

  // 3. to 7. The sleeps only where something could still be under way.
  DebugTrace("xDashboard");
  StopTimer(xDashBoard.get());
  DebugTrace("xTimer");
  StopTimer(xTimer.get());
  for (const char* step : {"ListSaveTimer1", "ListSaveTimer2", "ListSaveTimer3"}) {
    DebugTrace(step);
    if (ListSaveBusy) SleepMs(500);
  }

  // 8. to 9.
  DebugTrace("TimerFinal");
  timerFinal(TimerInfo, TimerLogFile);
  DebugTrace("TimerInfo.free");
  FreeList(TimerInfo);
  TraceFree(rsWinList, "rsWinList");
  TraceReset(MaxRunTime, "MaxRunTime.free");

  // 10.
  FreeTimerGuarded(xTimer, "xTimer");
  FreeTimerGuarded(xDashBoard, "xDashBoard");

  // 11.
  TraceReset(xMail, "xMail.free");
  TraceReset(xFormat, "xFormat.free");
  TraceReset(xDialog, "xDialog.free");
  TraceFree(xmlDataList, "xmlDataList");
  TraceFree(xmlDataList1, "xmlDataList1");
  TraceFree(UserInfo, "UserInfo");
  TraceFree(formInfo, "formInfo");
  TraceFree(tempInfo, "tempInfo");
  TraceFree(saveInfo, "saveInfo");
  TraceFree(SplitList, "SplitList");
  TraceFree(SplitList1, "SplitList1");
  TraceFree(SplitList2, "SplitList2");
  TraceFree(tempFile, "tempFile");
  TraceFree(tempSave, "tempSave");
  TraceFree(tempData, "tempData");
  TraceFree(tempText, "tempText");
  TraceFree(progInfo, "progInfo");
  TraceFree(winPrintersList, "winPrintersList");
  TraceFree(winPrintQueue, "winPrintQueue");
  TraceFree(kvnPrintersList, "kvnPrintersList");

  // 12. After the timers, before the lists go: the last lines reach their files.
  try {
    ListSaveAll();
  } catch (const std::exception& e) {
    DebugTrace(std::string("ListSaveAll ") + e.what());
  }

  // 13.
  TraceFree(SQLJournal, "SQLJournal");
  TraceFree(SQLInfo, "SQLInfo");
  TraceFree(SQLList, "SQLList");
  TraceFree(DebugInfo, "DebugInfo");
  TraceFree(MeldeInfo, "MeldeInfo");
  TraceFree(DruckInfo, "DruckInfo");
  TraceFree(HostList, "HostList");
  TraceFree(PortList, "PortList");
  TraceFree(UserList, "UserList");
  TraceFree(PassList, "PassList");
  TraceFree(TempList, "TempList");
  TraceReset(xBusy, "xBusy.Free");
  TraceReset(QRCodeBitmap, "QRCodeBitmap.Free");
  TraceReset(tempMemoryStream, "tempMemoryStream.free");

  // 14. to 15.
  DebugTrace("StopSumatraPdf");
  StopSumatraPdf();
  DebugTrace("fu.finalization end");
  SetTraceFile("");
}

void ResetFoundationForTesting() {
  FoundationShutdown();
  SetTraceFile("");
  g_started = false;
  g_shutDown = false;
  Debug1 = Debug2 = Debug3 = MyDebugger = MyDebugLogSave = TempLogSave = false;
  SilentMode = false;
  LastDebugStep = 0;
  ResetListSaveState();
  TimerSecondsHistogram.fill(0);
  TimerStatsInterval = 500;
  TimerInfoLoadCount = 0;
  LogIniFolder.clear();
  Bundesland = 10;
  DashBoardInterval = 600000;
  DashBoardEnabled = "1";
  ResetStatusReporter();
  ProgramBaseName.clear();
  ModuleTag = "fu";
  ComputerNameText.clear();
  LocalIPv4Text.clear();
  LocalIPv4Value = 0;
  ProgramProcessId = 0;
  RunId.clear();
  ProgramStartTime = 0;
  SetLogFileNames(LogFileNames{});
}

}  // namespace kv
