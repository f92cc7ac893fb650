/*
 * Turns the dashboard options of a job session into calls of the status reporter, and shows the
 * reporter's query text while a debug setting is entered.
 */
#include "jobs/state/StatusReport.h"

#include "foundation/StatusReporter.h"
#include "foundation/SystemHelpers.h"

namespace kv {

bool StatusReportOpen(const JobSession& s, DashEvent event) {
  if (!s.Opt("ProgDashboard").Checked()) return false;
  MeldungServer(s.Opt("ProgDashboardServer").Text());
  MeldungInit(s.Opt("ProgDashboardTimeout").Value(), event, s.Opt("ProgDashboardModul").Text(),
              s.Opt("ProgDashboardTyp").Text(), CommandLineText());
  return true;
}

bool ProgDashboardClick(const JobSession& s, StringList& memoSystem) {
  // The comparison is exact, so "Debug" does not match; one differing field leaves the memo
  // untouched and sends nothing.
  if (s.Opt("ProgDashboardModul").Text() != "debug" || s.Opt("ProgDashboardTyp").Text() != "debug") return false;
  std::string text;
  DashboardQueryText(text);
  StringList lines;
  lines.SetText(text);
  memoSystem.AddStrings(lines);
  MeldungSendHttp();
  return true;
}

}  // namespace kv
