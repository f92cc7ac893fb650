/*
 * Applies the side effects of an option change on the data page and carries out the four copy
 * buttons of its connection settings. A change enters at DataPageOptionChanged, which picks a rule
 * by the option's name and leaves the kind boxes to SqlServerKindChange. The copy buttons work
 * apart from that: they read and write the page's options, the job's statement or the job file,
 * and share one program-wide store, so settings copied on one page can be pasted on the other.
 */
#include "tasks/data/DataPageRules.h"

#include "engine/services/RunContext.h"
#include "foundation/IniHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextUtils.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/PasswordEnvelope.h"

namespace kv {

namespace {

// Looks through both pages, because the caller has the option's name but not the page it belongs
// to.
bool IsKindBox(const std::string& n) {
  for (int db : {1, 2}) {
    const DbPageOptions& p = DbPage(db);
    if (n == p.Firebird || n == p.MsSql || n == p.MySql) return true;
  }
  return false;
}

}  // namespace

// Built at the first call and kept until the program ends, so each caller works on the same
// object.
ConnectionClipboard& TheConnectionClipboard() {
  static ConnectionClipboard clipboard;
  return clipboard;
}

// A db of 2 gives "con2", any other value "con1". The text has six lines and the last one ends in
// "\r\n" too, which the splitting loop of the Script button relies on.
std::string ConnectionText(int db, const std::string& server, const std::string& database, const std::string& user) {
  const std::string tag = db == 2 ? "con2" : "con1";
  return "<" + tag + ">\r\n  <server>" + server + "</server>\r\n  <database>" + database + "</database>\r\n  <user>" +
         user + "</user>\r\n  <pass></pass>\r\n</" + tag + ">\r\n";
}

// The page is found by the box's name; a name that is on neither page changes nothing. Unchecking
// a box leaves its neighbours as they are, so a page may have no kind checked, which KindOf reads
// as Firebird.
void SqlServerKindChange(JobSession& session, const std::string& box) {
  for (int db : {1, 2}) {
    const DbPageOptions& p = DbPage(db);
    const char* boxes[] = {p.Firebird, p.MsSql, p.MySql};
    bool ours = false;
    for (const char* b : boxes) ours = ours || box == b;
    if (!ours) continue;
    Option& changed = session.Opt(box);
    if (changed.Checked())
      for (const char* b : boxes)
        if (box != b) session.Opt(b).SetChecked(false);
    if (box != p.MySql) FormChange(session, &changed);
    return;
  }
}

void DataPageOptionChanged(RunContext& run, Option& o) {
  JobSession& s = run.Session();
  // Loaded values have to stand as the job stores them; a rule running in between could uncheck a
  // box that the load has just set.
  if (s.RestoreActive) return;
  const std::string& n = o.Name();
  // Every option with a rule here has "Sql" or "sql" in its name; the run's display
  // fields change at every file.
  if (n.find("Sql") == std::string::npos && n.find("sql") == std::string::npos) return;
  if (IsKindBox(n)) return SqlServerKindChange(s, n);
  if (n == "OptSqlFeldNamen") {
    // OptSqFeldNamenPropertiesChange: the caption tells what the state does.
    switch (o.State()) {
      case CheckState::Unchecked: o.SetCaption("Transfer Feldnamen 1:1 aus DB-1"); break;
      case CheckState::Grayed: o.SetCaption("Transfer Feldnamen Groß"); break;
      case CheckState::Checked: o.SetCaption("Transfer Feldnamen Groß ohne \""); break;
    }
    return FormChange(s, &o);
  }
  if (n == "OptSqlFeldInhalte") return FormChange(s, &o);
  // The prefix has 12 characters, so a size of 13 leaves exactly one character for the box's
  // number.
  if (n.rfind("OptSqlExpCsv", 0) == 0 && n.size() == 13) {
    // OptSqlExpCsv1PropertiesChange: ".txt" and ".csv" exclude each other, and so do
    // the three separators; the quote box stands alone.
    static const std::vector<const char*> kOthers[7] = {
        {}, {"OptSqlExpCsv2"}, {"OptSqlExpCsv1"}, {"OptSqlExpCsv4", "OptSqlExpCsv5"},
        {"OptSqlExpCsv3", "OptSqlExpCsv5"}, {"OptSqlExpCsv3", "OptSqlExpCsv4"}, {}};
    // The range test keeps the table index valid when the last character is no digit from 1 to 6.
    // "OptSqlExpCsv4" gives k = 4 and unchecks boxes 3 and 5; box 6 has an empty row. Unchecking a
    // box touches no other.
    const int k = n.back() - '0';
    if (o.Checked() && k >= 1 && k <= 6)
      for (const char* other : kOthers[k]) run.O(other).SetChecked(false);
    return run.Commands().OptionsChanged();
  }
  if (n.rfind("OptSqlExpTyp", 0) == 0 || n.rfind("OptSqlExtDatei", 0) == 0) return run.Commands().OptionsChanged();
  if (n == "OptSqlAnzeige" || n == "OptSqlExport") {
    // The export writes what the grid shows: no export without the result shown.
    if (n == "OptSqlAnzeige" && !o.Checked()) run.O("OptSqlExport").SetChecked(false);
    // The opposite direction of the rule above. Checking the display alone does not switch the
    // export on, and unchecking the export leaves the display on.
    if (n == "OptSqlExport" && o.Checked()) run.O("OptSqlAnzeige").SetChecked(true);
    return FormChange(s, &o);
  }
  const bool separator = n.rfind("optSqlImpTyp", 0) == 0;
  if (separator || n == "OptSqlImpFormatUtf8" || n == "optSqlImpBuildFieldName") {
    // optSqlImpTyp1PropertiesChange: the four separator boxes exclude each other.
    static const char* const kSeparators[4] = {"optSqlImpTyp1", "optSqlImpTyp2", "optSqlImpTyp3", "optSqlImpTyp4"};
    // The box is known by its tag, not by the digit in its name, so tag i must belong to entry i -
    // 1 of the table. Tag 2 unchecks boxes 1, 3 and 4. Without the range test a tag outside 1 to 4
    // would match no i, and the box just checked would be cleared with the rest.
    if (separator && o.Checked() && o.Tag() >= 1 && o.Tag() <= 4)
      for (int i = 1; i <= 4; ++i)
        if (i != o.Tag()) run.O(kSeparators[i - 1]).SetChecked(false);
    run.Commands().OptionsChanged();
  }
}

// AllJobs writes to the job file and returns without touching the store. Script and Clipboard both
// fill the store, and Script then also changes the statement. Paste is the case left over at the
// end.
void sqlConnectScriptPropertiesButtonClick(DataTasks& tasks, int db, ConnectionCopy button) {
  RunContext& run = tasks.Run();
  SqlLog& log = tasks.Log();
  SqlLog::PrefixScope prefix(log, "SQL-Verbindung kopieren : ");
  SqlLog::TaskScope frame(log);
  const DbPageOptions& p = DbPage(db);
  JobSession& s = run.Session();
  if (button == ConnectionCopy::AllJobs) {
    if (!AskYesNo("Diese DB-Einstellungen in alle Aufträge übertragen?")) return;
    const std::string n = db == 2 ? "2" : "1";
    // Keys and values are matched by position, seven of each: three kind boxes, server, database,
    // user, password. A change in the order of one list must be made in the other as well. Apart
    // from the kind boxes, the keys of page 1 carry no number.
    const std::vector<std::string> keys = {
        "SqlServer" + n + "FB_Checked", "SqlServer" + n + "MS_Checked", "SqlServer" + n + "My_Checked",
        db == 2 ? "sqlServer2_Text" : "sqlServer_Text", db == 2 ? "sqlDatabase2_Text" : "sqlDatabase_Text",
        db == 2 ? "sqlUser2_Text" : "sqlUser_Text", db == 2 ? "sqlPass2_Text" : "sqlPass_Text"};
    std::string stored;
    // The password goes in as the job file keeps passwords, never in clear.
    Status sealed = ProtectPassword(run.O(p.Password).Text(), stored);
    std::vector<std::string> values = {BoolToText(run.O(p.Firebird).Checked()), BoolToText(run.O(p.MsSql).Checked()),
                                       BoolToText(run.O(p.MySql).Checked()),     run.O(p.Server).Text(),
                                       run.O(p.Database).Text(),                  run.O(p.User).Text(),
                                       stored};
    // The order of the test matters: when the password could not be protected, nothing is written
    // to the job file. The job list is loaded again only after a successful write, so that it
    // shows the new settings.
    if (sealed.ok() && IniSetValues(s.JobFileName(), keys, values)) {
      (void)run.Commands().ReloadJobList();  // a load that fails has reported itself
      log.SqlPanelInfo("Verbindung wurde in alle Aufträge übernommen");
    } else {
      (void)run.ReportError("Unbekannter Fehler bei der Änderung der DB-Einstellungen aufgetreten.");
    }
    return;
  }
  ConnectionClipboard& clip = TheConnectionClipboard();
  if (button == ConnectionCopy::Script || button == ConnectionCopy::Clipboard) {
    clip.Server = run.O(p.Server).Text();
    clip.Database = run.O(p.Database).Text();
    clip.User = run.O(p.User).Text();
    clip.Password = run.O(p.Password).Text();
    clip.Text = ConnectionText(db, clip.Server, clip.Database, clip.User);
    log.SqlPanelInfo("Verbindung wurde kopiert");
    if (button == ConnectionCopy::Script) {
      // In front of the statement, its lines kept.
      StringList lines;
      std::size_t start = 0;
      // Each line ends in "\r\n", so the search finds an end for each piece, and after the last
      // one start equals the size and the loop stops.
      while (start < clip.Text.size()) {
        const std::size_t nl = clip.Text.find("\r\n", start);
        lines.Add(clip.Text.substr(start, nl - start));
        start = nl + 2;
      }
      for (int i = 0; i < s.SqlStatement.Count(); ++i) lines.Add(s.SqlStatement[i]);
      // The statement is replaced only after its old lines have been added behind the connection
      // lines.
      s.SqlStatement = lines;
      log.SqlPanelInfo("Verbindung wurde eingefügt");
      FormChange(s);
    }
    return;
  }
  // The store holds no kind boxes, so a paste leaves the page's database kind as it is. Before the
  // first copy the store is empty and the four fields become empty.
  run.O(p.Server).SetText(clip.Server);
  run.O(p.Database).SetText(clip.Database);
  run.O(p.User).SetText(clip.User);
  run.O(p.Password).SetText(clip.Password);
  log.SqlPanelInfo("Verbindung wurde übernommen");
  FormChange(s);
}

}  // namespace kv
