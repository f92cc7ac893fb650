/*
 * Locks the window's actions and options for a run and releases them afterwards. DisableControls
 * records in app.Lock.LockedOptions just the options it switched off itself, and EnableControls
 * switches exactly those on again. Both update the state in app before they call the host, and
 * both hold a ReentryGuard to the end.
 */
#include "jobs/state/RunLock.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/Stopwatch.h"
#include "jobs/state/AppState.h"
#include "platform/EventPump.h"

namespace kv {

namespace {

// AuswahlBox1, OptionenBox1, OptionenBox2, sqlQueryBox/sqlSettingsBox, htmlBrowserBox/
// htmlSettingsBox, SB_OptionZeit, SB_MAIL, SB_EXTERN, SB_SYNC, cxMonitor*Box.
constexpr std::array<std::string_view, 10> kLockedPages = {
    "Auswahl", "Einstellung", "Filter", "Daten", "Html", "Planung", "Mail/Login", "Extern", "Sync", "Monitor"};

// Cuts at a slash with blanks around it, so "Filter / X" gives "Filter" while "Mail/Login" stays
// whole and matches its entry.
std::string_view TopPage(std::string_view page) {
  const std::size_t p = page.find(" / ");
  return p == std::string_view::npos ? page : page.substr(0, p);
}

void SetRunActions(AppState& app, bool enabled) {
  app.Lock.HideRun = enabled;
  app.Lock.EditJob = enabled;
  app.Lock.SelectStart = enabled;
  app.A_Start.Enabled = enabled;
  app.A_Beenden.Enabled = enabled;
  app.A_TIMER.Enabled = enabled;
}

}  // namespace

RunLockScope::RunLockScope(RunState& state) : RunLockScope(state.Commands()) {}

bool IsLockedPage(const std::string& page) {
  const std::string_view top = TopPage(page);
  return std::find(kLockedPages.begin(), kLockedPages.end(), top) != kLockedPages.end();
}

namespace {

// The window's host methods may call the lock functions in turn; that inner call
// does nothing.
class ReentryGuard {
 public:
  // entered_ takes the old flag before the body sets it, so only the outermost guard counts as
  // entered and only that one clears the flag.
  explicit ReentryGuard(AppState& app) : app_(app), entered_(!app.Lock.InLockCall) { app_.Lock.InLockCall = true; }
  ~ReentryGuard() {
    if (entered_) app_.Lock.InLockCall = false;
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  bool Entered() const { return entered_; }

 private:
  AppState& app_;
  bool entered_;
};

}  // namespace

void DisableControls(AppState& app) {
  ReentryGuard guard(app);
  if (!guard.Entered()) return;
  if (app.ResetRateWindow) app.ResetRateWindow();
  StopUhr(4);
  StopUhr(5);

  SetRunActions(app, false);
  for (auto& o : app.Session.Model()) {
    const bool lock = IsLockedPage(o->Spec().page) || o->Kind() == OptionKind::JobList;
    // An option that is already off is not recorded; otherwise EnableControls would switch on
    // options that were disabled before the run. It also means a second DisableControls records
    // nothing twice.
    if (!lock || !o->Enabled()) continue;
    o->SetEnabled(false);
    // A plain pointer is kept, so the model must not drop or replace its options until
    // EnableControls has run.
    app.Lock.LockedOptions.push_back(o.get());
  }

  app.Lock.Auftrag1 = true;
  app.A_Halt.Enabled = true;
  app.Lock.ShowRun = true;
  app.Lock.ChangeEinheit = true;
  app.Lock.Locked = true;
  app.Host().DisableControls();
  // The guard is still held while events are handled: a lock or unlock call made from one of them
  // is dropped, not postponed.
  ProcessMessages();
}

void EnableControls(AppState& app) {
  ReentryGuard guard(app);
  if (!guard.Entered()) return;
  SetRunActions(app, true);
  for (Option* o : app.Lock.LockedOptions) o->SetEnabled(true);
  // Emptied so that the next lock starts a new record and a repeated EnableControls does not touch
  // these options.
  app.Lock.LockedOptions.clear();
  app.Lock.Auftrag1 = true;
  app.Lock.ChangeEinheit = true;
  app.A_Halt.Enabled = false;
  app.Lock.Locked = false;
  app.Host().EnableControls();
  // Anzeige("EnableControls"): the run display shows the final figures.
  app.Host().RefreshRunDisplay();
  ProcessMessages();
}

// Takes no ReentryGuard, so it also works when called from inside a lock call.
void AllControlsEnabled(AppState& app, bool visible) {
  app.Lock.ToolbarsVisible = visible;
  app.Host().SetToolbarsVisible(visible);
  ProcessMessages();
}

}  // namespace kv
