// Where a run stands: the status of a pass mode, the time and rate fields, the pass
// title block of the log book.
#include <chrono>
#include <exception>
#include <new>

#include "engine/MemoText.h"
#include "engine/Engine.h"
#include "foundation/DateUtils.h"
#include "foundation/NumberFormat.h"
#include "foundation/Stopwatch.h"
#include "platform/EventPump.h"

namespace kv {

namespace {

const char* StatusText(kv::PassMode mode) {
  switch (mode) {
    case kv::PassMode::ResetCounters: return " (Zähler zurücksetzen)";
    case kv::PassMode::ClearLog: return " (Loganzeige löschen)";
    case kv::PassMode::JobStart: return " (Zähler zurücksetzen)";
    case kv::PassMode::Copy: return " (Kopieren Quelle)";
    case kv::PassMode::MirrorDelete: return " (Abgleich Ziel)";
    case kv::PassMode::CopyBack: return " (Kopieren Ziel)";
    case kv::PassMode::CopyGroup: return " (Kopieren Gruppe)";
    case kv::PassMode::DeleteSource: return " (Löschen)";
    case kv::PassMode::MirrorVersions: return " (Zeitsteuerung)";
    default: return "";
  }
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The rate of a count over the slot's whole seconds in the chosen time unit.
std::int64_t RateOf(int slot, std::int64_t count, std::int64_t factor) {
  const std::int64_t s = StopUhrSek(slot);
  if (s <= 0) return 0;
  return count * factor / s;
}

}  // namespace

void Engine::RunStatus(kv::PassMode passMode) {
  Display.StatusMode = passMode;
  Display.RunStatusText = StatusText(passMode);
  app_.RunStatusSuffix = Display.RunStatusText;
  app_.Commands().RunStatusChanged();
  PumpDisplay(true);
}

void Engine::ShowCurrent(const char* option, std::string& field, const std::string& value) {
  field = value;
  // The job variables of the current file (%qdatei%, %zdateiordner% ...) read the option.
  Option& o = O(option);
  if (!o.TextIs(value)) o.SetText(value);
}

void Engine::PumpDisplay(bool force) {
  // The window is refreshed and pending events run a few times a second at most, so
  // the cost per file stays small however fast the files come.
  const std::int64_t now = NowMs();
  if (!force && now < nextPumpMs_) return;
  nextPumpMs_ = now + 200;
  app_.Host().RefreshRunDisplay();
  ProcessMessages();
}

void Engine::Anzeige(const std::string& reason) {
  try {
    if (!Checked("OptAnzeige")) {
      const int parity = static_cast<int>(StopUhrSek(0) & 1);
      if (parity == displaySecondParity_) return;
      displaySecondParity_ = parity;
    }
    Display.doitTime = StopUhrDHMST(0);
    Display.copyTime = StopUhrDHMST(1);
    const CheckState unit = O("OptZeiteinheit").State();
    const std::int64_t factor = unit == CheckState::Checked ? 3600 : unit == CheckState::Grayed ? 60 : 1;
    const FileCounters& f = Files;
    Display.doitByte = RateOf(0, RoundHalfUp(static_cast<double>(f.doitSize) / kCurrencyScale), factor);
    Display.doitFile = RateOf(0, f.DoitCount, factor);
    const Currency copied = CopiedSize(f);
    Display.copyByte = RateOf(1, RoundHalfUp(static_cast<double>(copied) / kCurrencyScale), factor);
    PumpDisplay(false);
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " .Anzeige Parent = " + reason + " " + e.what());
  }
}

std::string Engine::OptionStateText(const std::string& option, bool showUnchecked, bool lineEnd, int indent) {
  const Option& o = Session().Opt(option);
  std::string text;
  switch (o.State()) {
    case CheckState::Checked: text = "[x]-" + o.Caption(); break;
    case CheckState::Grayed: text = "[#]-" + o.Caption(); break;
    case CheckState::Unchecked:
      if (showUnchecked) text = "[ ]-" + o.Caption();
      break;
  }
  if (text.empty()) return text;
  text.insert(0, static_cast<std::size_t>(indent > 0 ? indent : 0), ' ');
  if (lineEnd) text += kCRLF;
  return text;
}

std::string Engine::JobOptionsText(const std::string& prefix, const std::string& title) {
  std::string result = prefix + title;
  if (!Grayed("SummeLog")) return result;
  result += prefix + kCRLF;
  result += prefix + "  Einstellungen-Ordner" + kCRLF;
  for (const char* o : {"OptTest", "OptExtern", "OptSubPfad", "OptOnePfad", "OptGrpPfad", "OptGrpSuffix", "OptZielAll"})
    result += prefix + OptionStateText(o, true, true, 4);
  result += prefix + "  Einstellungen-Dateien" + kCRLF;
  for (const char* o : {"OptNurNeu", "OptUpdate", "OptArchivBit2", "OptVersion", "OptArchiv"})
    result += prefix + OptionStateText(o, true, true, 4);
  result += prefix + OptionStateText("OptArchiv2", true, false, 4);
  return result;
}

}  // namespace kv
