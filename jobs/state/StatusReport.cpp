#include "jobs/state/StatusReport.h"

#include "foundation/StatusReporter.h"
#include "foundation/SystemHelpers.h"

namespace kv {

bool StatusReportOpen(const JobSession& s, int event) {
  if (!s.Opt("ProgDashboard").Checked()) return false;
  MeldungServer(s.Opt("ProgDashboardServer").Text());
  MeldungInit(s.Opt("ProgDashboardTimeout").Value(), event, s.Opt("ProgDashboardModul").Text(),
              s.Opt("ProgDashboardTyp").Text(), CommandLineText());
  return true;
}

}  // namespace kv
