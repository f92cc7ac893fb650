#pragma once
// The status report of the main window's events, from the options of the page
// "Zeitsteuerung" ("ProgDashboard..."): the callers report only while ProgDashboard is
// checked; the proxy option is stored but not passed.
#include "foundation/StatusReporter.h"
#include "jobs/options/JobSession.h"
#include "platform/StringList.h"

namespace kv {

// MeldungServer with ProgDashboardServer, then MeldungInit with the time-out, the event
// kind, module, type and the process command line. Nothing while ProgDashboard is
// unchecked; true when it reported.
bool StatusReportOpen(const JobSession& session, DashEvent event);

// The click on ProgDashboard: while module and type both read "debug" the query text
// of a report goes into the system-information memo (one line per field) and the send
// step runs; otherwise nothing. True when it showed the text.
bool ProgDashboardClick(const JobSession& session, StringList& memoSystem);

}  // namespace kv
