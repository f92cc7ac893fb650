#include "tasks/programs/ExternRunner.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/MountRefusal.h"
#include "foundation/ProcessRun.h"
#include "foundation/ExpandedText.h"
#include "foundation/shell/ShellScript.h"
#include "foundation/shell/ShellWords.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "jobs/options/ProgramKeywords.h"
#include "platform/Text.h"
#include "tasks/programs/BuiltinCommands.h"
#include "tasks/programs/ExternLog.h"
#include "tasks/programs/ExternXBat.h"
#include "tasks/programs/HttpAddress.h"
#include "foundation/shell/ValueRefusal.h"

namespace kv {

namespace {

const char* const kShell = "/bin/sh";

// The first of the words ">", ">>" and "|" that the job's own text of the line holds
// between blanks (a word with a value in it is none of them); empty when there is none.
std::string LoneRedirection(const ExpandedText& line) {
  std::string word;
  bool value = false;
  const auto lone = [&] { return !value && (word == ">" || word == ">>" || word == "|"); };
  for (const ExpandedText::Piece& p : line.Pieces()) {
    if (p.value) {
      value = true;
      continue;
    }
    for (char c : p.text) {
      if (c != ' ' && c != '\t') {
        word += c;
        continue;
      }
      if (lone()) return word;
      word.clear();
      value = false;
    }
  }
  return lone() ? word : std::string();
}

// The first 80 bytes, not ending inside a UTF-8 sequence.
std::string P80(const std::string& text) {
  if (text.size() <= 80) return text;
  std::size_t n = 80;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// Which package brings the tool of a program text that names one ("x7zip", "xFmpg")
// when the tool is not installed: a line for the failure of its start.
std::string MissingToolNote(const std::string& program) {
  struct Tool {
    ProgramKeyword keyword;
    const char* program;
    const char* package;
  };
  static constexpr Tool kTools[] = {{ProgramKeyword::X7zip, "7z", "p7zip-full"}, {ProgramKeyword::XFmpg, "ffmpeg", "ffmpeg"}};
  for (const Tool& t : kTools)
    if (MentionsKeyword(t.keyword, program) && FindOnPath(t.program).empty())
      return kCRLF + "  " + ToolMissingText(t.program, t.package);
  return {};
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// One member made ready to start: what the lines show and what is started.
struct Prepared {
  std::string shown;  // the parameter text as started (prefix included)
  ProcessLine line;
  Status error;       // the member cannot be started (unterminated quote, xbat file)
  std::string script; // the xbat script; removed when it was not started or has ended
  std::string program;  // the program the line starts when it is not the one written (xbat)
  std::string written;  // the start line's parameter text when the line was rewritten
  std::string note;   // an extra summary line ("/K" without a display)
  std::vector<std::string> refusals;  // values that may not stand where they are: not started
};

class ChainRun {
 public:
  ChainRun(RunContext& run, const ProgramLine& line) : e_(run), l_(line) {}
  bool Run();
  // The result reached so far (also when a member raised an exception).
  bool result() const { return result_; }
  // The lines of the programs that could not be started or ended, for the error memo.
  const StringList& ErrorLines() const { return errLines_; }

 private:
  bool RunMember(const std::string& member, bool inChain);
  Prepared PrepareOutside(const std::string& member);
  bool Waited(const BuiltinCommand* builtin, const std::string& member, Prepared& prepared);
  bool Started(const BuiltinCommand* builtin, const std::string& member, Prepared& prepared);
  bool Refused(const Prepared& prepared);
  BuiltinResult RunBuiltin(const BuiltinCommand& builtin, const std::string& member);
  // "( program P80 ... )" of the lines; after an xbat rewrite the shell and its script.
  std::string Head(const Prepared& p) const { return Head(p.program.empty() ? program_ : p.program, p.shown); }
  std::string Head(const std::string& program, const std::string& shown) const {
    return "( " + program + " " + P80(MaskedParams(keywords_, shown)) + " ... )";
  }
  std::string Stamp() const { return FileStampText(Now()); }
  void NoteErrorLine(const std::string& line) {
    if (line.empty()) return;
    errLines_.Add(line);
    MemoAdd(e_.Log().dxMemoExt, line);
  }

  RunContext& e_;
  const ProgramLine& l_;
  std::string written_;   // the program text as written (its tool keywords applied)
  std::string program_;   // expanded
  std::string keywords_;  // the job's own text of the program, where its keywords are looked for
  ExpandedText programPieces_;  // the program text expanded, its values pieces of their own
  std::string prefix_;
  bool shellLine_ = false;
  bool keepOpen_ = false;
  StringList errLines_;
  bool result_ = false;
  bool halted_ = false;  // a member was ended by the halt: the chain goes no further
};

bool ChainRun::Run() {
  std::string params = l_.Params;
  if (!Trim(l_.Program).empty()) {
    written_ = ToolProgram(l_.Program);
    // A value in the program text names a program or an address, never a command: the
    // keywords are looked for in the job's own text only.
    // Expanded once: the line, the keywords and an "http" address all come from this.
    programPieces_ = e_.ExpandPieces(written_);
    program_ = programPieces_.Open();
    for (const ExpandedText::Piece& piece : programPieces_.Pieces()) keywords_ += piece.value ? " " : piece.text;
  } else {
    // No program: the line is for the shell; "/C" and "/K" say whether a window stays.
    shellLine_ = true;
    program_ = kShell;
    keywords_ = kShell;
    params = Trim(params);
    prefix_ = "/C";
    const std::string head = AsciiUpperCase(params.substr(0, 2));
    if (head == "/C") {
      params.erase(0, 2);
    } else if (head == "/K") {
      prefix_ = "/K";
      keepOpen_ = true;
      params.erase(0, 2);
    }
    prefix_ += " ";
  }
  StringList members;
  SplitToList(params, "&&", members);
  const int count = members.Count();
  // A halt that comes while the chain runs ends the pause between its members and the
  // chain, as it ends a member's wait; one already in force when the chain started (the
  // programs after a halted job) lets the chain run.
  const bool haltAtStart = e_.HaltRequested();
  const auto haltCame = [this, haltAtStart] { return !haltAtStart && e_.HaltRequested(); };
  for (int i = 0; i < count && !halted_; ++i) {
    result_ = RunMember(members[static_cast<std::size_t>(i)], count > 1);
    if (!halted_ && i + 1 < count && e_.Checked("APW2") && e_.Value("APZ2") > 0) {
      ExternSummary(e_, std::to_string(e_.Value("APZ2")) + " Sekunden warten.");
      WaitMSecUnless(e_.Value("APZ2") * 1000, haltCame);
      if (haltCame()) {
        ExternSummary(e_, "Warten von Benutzer angehalten");
        halted_ = true;
      }
    }
  }
  return result_;
}

Prepared ChainRun::PrepareOutside(const std::string& member) {
  Prepared p;
  if (MentionsKeyword(ProgramKeyword::XBat, keywords_)) {
    Result<XBatLine> bat = ExternXBat(e_, written_, member);
    if (!bat.ok()) {
      p.error = bat.status();
      p.shown = member;
      return p;
    }
    p.refusals = bat->refusals;
    p.line = bat->line;
    p.shown = "/C " + bat->shown;
    p.script = bat->script;
    p.program = kShell;
    p.written = e_.Expand(member);
    return p;
  }
  // Every value is a piece of its own: a shell's text refers to it and gets it through
  // the environment, a program without a shell gets it as its argument.
  const ExpandedText expanded = e_.ExpandPieces(member);
  p.shown = expanded.Open();
  if (shellLine_) {
    ShellScript script = BuildShellScript(expanded);
    p.shown = prefix_ + p.shown;
    p.refusals = RefusalTexts(script.refused);
    p.line = {kShell, {"-c", script.text}, script.env};
    if (keepOpen_) {
      std::string terminal = FindOnPath("x-terminal-emulator");
      if (terminal.empty()) terminal = FindOnPath("xterm");
      if (HasDisplay() && !terminal.empty())
        p.line = {terminal, {"-e", kShell, "-c", script.text + "; exec " + kShell}, script.env};
      else
        p.note = "( " + program_ + " /K ) ohne Anzeige wie /C ausgeführt";
    }
    return p;
  }
  Result<std::vector<ExpandedText>> words = SplitShellWords(expanded);
  if (!words.ok()) {
    p.error = words.status();
    return p;
  }
  // A shell started with a script, directly or through a wrapper (nice, env, timeout ...),
  // reads that word as a shell line.
  std::vector<ExpandedText> all{ExpandedText(program_)};
  all.insert(all.end(), words->begin(), words->end());
  // Without a shell a lone ">" or "|" the user wrote (not quoted, not a value) is only
  // a parameter: say so once.
  if (const std::string w = LoneRedirection(expanded); !w.empty())
    p.note = "( " + program_ + " ) Warnung: \"" + w +
             "\" wird dem Programm als Parameter übergeben; Umleitung und Pipe gibt es nur in einer "
             "Befehlszeile ohne Programm (/C " + program_ + " ...)";
  ProgramWords built = BuildProgramWords(all);
  p.refusals = RefusalTexts(built.refused);
  p.line.program = program_;
  p.line.args = std::move(built.args);
  p.line.env = std::move(built.env);
  return p;
}

BuiltinResult ChainRun::RunBuiltin(const BuiltinCommand& builtin, const std::string& member) {
  const bool haltBefore = e_.HaltRequested();
  const auto haltCame = [this, haltBefore] { return !haltBefore && e_.HaltRequested(); };
  // The tools a command waits for (systemctl, mount.cifs) end on a halt that comes meanwhile.
  CaptureHaltScope scope(haltCame);
  BuiltinCall call{e_, program_, e_.Expand(member), member, written_, haltCame, {}};
  if (builtin.id == ProgramKeyword::Http) call.address = HttpAddressOf(programPieces_);
  BuiltinResult r = builtin.handler(call);
  // A command that failed because a halt came meanwhile was broken off, not wrong.
  if (!r.ok && haltCame()) r.halted = true;
  return r;
}

bool ChainRun::Refused(const Prepared& p) {
  const std::string head = Stamp() + " : " + Head(p);
  // FehlerOK's answer lives on in the break flags.
  for (const std::string& why : p.refusals) (void)e_.ReportError(head + " : " + why);
  ExternSummary(e_, Head(p) + " nicht ausgeführt");
  CountExternError(e_);
  return false;
}

bool ChainRun::RunMember(const std::string& member, bool inChain) {
  if (inChain && Trim(member).empty()) {
    ExternLogFehlerOK(e_, program_, "", "leeres Glied der Befehlskette (\"&&\" ohne Befehl)");
    CountExternError(e_);
    return false;
  }
  const BuiltinCommand* builtin = FindBuiltin(keywords_);
  Prepared prepared;
  if (builtin)
    prepared.shown = prefix_ + e_.Expand(member);
  else
    prepared = PrepareOutside(member);
  if (!prepared.refusals.empty()) return Refused(prepared);
  // The first start line names the line as written; an xbat line is rewritten after it.
  ExternSummary(e_, (prepared.written.empty() ? Head(prepared) : Head(program_, prepared.written)) + " wird gestartet");
  if (!prepared.note.empty()) ExternSummary(e_, prepared.note);
  if (l_.Wait == ProgramWait::Wait && l_.WaitSeconds > 0) return Waited(builtin, member, prepared);
  return Started(builtin, member, prepared);
}

bool ChainRun::Waited(const BuiltinCommand* builtin, const std::string& member, Prepared& p) {
  const std::string secs = std::to_string(l_.WaitSeconds);
  DebugTrace("exewait " + (p.program.empty() ? program_ : p.program) + " " + MaskedParams(keywords_, p.shown));
  ExternSummary(e_, "( " + secs + " ) Sekunden auf Programmende warten");
  bool ok = false, halted = false, forced = false;
  std::string status, errorLine;
  if (builtin) {
    const BuiltinResult r = RunBuiltin(*builtin, member);
    ok = r.ok;
    halted = r.halted;
  } else {
    const std::string head = Stamp() + " : " + Head(p);
    WaitReport report;
    RunWait wait = RunWait::StartFailed;
    if (!p.error.ok()) {
      report.error = p.error.text;
      report.errorLine = "Linux-createProcess : " + report.error;
    } else {
      wait = RunProcessWait(p.line, l_.WaitSeconds,
                            l_.End == AfterWait::EndProgram ? EndAfterWait::Yes : EndAfterWait::No, &report,
                            [this] { return e_.HaltRequested(); });
    }
    errorLine = report.errorLine;
    // A group the halt could not end is a failure like any other.
    halted = report.halted && wait == RunWait::Halted;
    forced = wait == RunWait::EndedByForce;
    // The script removes itself once the shell has opened it; this covers a start
    // that failed and a shell that was ended before it got there.
    if (!p.script.empty() && wait != RunWait::StillRunning) RemoveScript(p.script);
    ok = wait == RunWait::Ended;
    std::string failure;
    switch (wait) {
      case RunWait::Ended: break;
      case RunWait::StartFailed:
        failure = head + " : KARVENOF" + kCRLF + Trim(report.error.substr(0, 254)) + MissingToolNote(l_.Program);
        break;
      case RunWait::StillRunning: failure = head + " nach " + secs + " Sekunden nicht beendet"; break;
      case RunWait::EndedByForce: failure = head + " wurde nach " + secs + " Sekunden beendet"; break;
      case RunWait::EndFailed:
        failure = head + (report.halted ? std::string(" konnte beim Anhalten nicht beendet werden")
                                        : " konnte nach " + secs + " Sekunden nicht beendet werden");
        break;
      case RunWait::Halted:
        // Not done, and no error of its own: the halt is the run's outcome.
        ExternSummary(e_, Head(p) + " beim Anhalten mit SIGTERM " +
                              (report.killed ? "und nach " + std::to_string(kEndGraceMs / 1000) +
                                                   " Sekunden mit SIGKILL "
                                             : std::string()) +
                              "beendet (" + ExitText(report.exit) + ")");
        break;
      case RunWait::ExitStatus:
      case RunWait::Signaled:
        status = ExitText(report.exit);
        failure = head + " endete mit " + status;
        break;
    }
    if (!failure.empty()) (void)e_.ReportError(failure);  // the break flags carry its answer
  }
  std::string outcome = ok       ? "normal beendet"
                        : halted ? "von Benutzer angehalten"
                        : forced ? "wurde nach Wartezeit beendet"
                                 : "mit Fehler beendet";
  if (!status.empty()) outcome += " (" + status + ")";
  ExternSummary(e_, Head(p) + " " + outcome);
  NoteErrorLine(errorLine);
  if (!ok && !halted) CountExternError(e_);
  halted_ = halted_ || halted;
  return ok;
}

bool ChainRun::Started(const BuiltinCommand* builtin, const std::string& member, Prepared& p) {
  DebugTrace("exestrt " + (p.program.empty() ? program_ : p.program) + " " + MaskedParams(keywords_, p.shown));
  if (builtin) {
    // Built-in commands count their own errors in this form, except those that answer
    // with a code ("xsepa", "xmap"): a refused conversion or a drive not connected is an
    // error whether or not the line waits for it.
    const BuiltinResult r = RunBuiltin(*builtin, member);
    if (!r.ok && !r.halted && r.code != 0) CountExternError(e_);
    return r.ok;
  }
  ExternSummary(e_, Head(p) + " wird gestartet");
  const Status started = p.error.ok() ? ShellExec(p.line) : p.error;
  if (!started) {
    if (!p.script.empty()) RemoveScript(p.script);
    const std::string why = started.text + MissingToolNote(l_.Program);
    ExternSummary(e_, Head(p) + " Start-Fehler");
    // FehlerOK's answer lives on in the break flags.
    (void)e_.ReportError(kCRLF + "|    " + Head(p) + " nicht gefunden " + kCRLF + "|    " + Trim(why));
    CountExternError(e_);
    return false;
  }
  ExternSummary(e_, Head(p) + " wurde gestartet");
  return true;
}

}  // namespace

std::string ToolProgram(const std::string& program) {
  std::string p = program;
  // The whole text is replaced, not only the word.
  if (MentionsKeyword(ProgramKeyword::X7zip, p)) {
    p = FindOnPath("7z");
    if (p.empty()) p = "7z";
  }
  if (MentionsKeyword(ProgramKeyword::XFmpg, p)) {
    p = FindOnPath("ffmpeg");
    if (p.empty()) p = "ffmpeg";
  }
  return p;
}

bool Extern(RunContext& run, const ProgramLine& line) {
  if (Trim(line.Program).empty() && Trim(line.Params).empty()) {
    ExternSummary(run, " Programm und Parameter fehlen");
    return false;
  }
  ChainRun chain(run, line);
  bool result = false;
  try {
    result = chain.Run();
  } catch (const std::exception& ex) {
    result = chain.result();
    MemoAdd(run.Log().dxMemoErr, DateTimeStampText(Now()) + " .extern " + ex.what());
    CountExternError(run);
  }
  if (chain.ErrorLines().Count() > 0 && run.Checked("ErrorLog")) run.Log().dxMemoErr.AddStrings(chain.ErrorLines());
  return result;
}

}  // namespace kv
