#pragma once
// The rules of the database pages without the window: the three kind boxes of a page
// exclude each other, the copy buttons of the connection settings ("A" into every job,
// "S" into the statement, "C" into the clipboard, "V" from it), and the connection
// text they build, which never holds the password.
#include <string>

#include "tasks/data/DataTasks.h"

namespace kv {

// One program-wide store shared by the copy buttons of both pages.
struct ConnectionClipboard {
  std::string Server, Database, User, Password;
  std::string Text;  // the connection text of the last copy
};
ConnectionClipboard& TheConnectionClipboard();

// "<con1>" ... "</con1>" (con2 for DB-2) with server, database, user and an empty pass.
std::string ConnectionText(int db, const std::string& server, const std::string& database, const std::string& user);

// A kind box of a page changed: when it is now checked, the other two of its page are
// unchecked. The Firebird and MS boxes then mark the job as changed; Maria does not.
void SqlServerKindChange(JobSession& session, const std::string& box);

// The change handlers of the data page's options in one place (DataTasks attaches it to
// the option model): the kind boxes, the caption of OptSqlFeldNamen by its state, the
// four exclusive separator boxes of the import, the export's text-format boxes, and
// the coupling of "Ergebnis anzeigen" with "Ergebnisexport". Nothing runs while a job
// is loading.
void DataPageOptionChanged(RunContext& run, Option& o);

enum class ConnectionCopy { AllJobs = 0, Script = 1, Clipboard = 2, Paste = 3 };
// sqlConnectScriptPropertiesButtonClick (db 1) and sqlConnect2ScriptPropertiesButtonClick (db 2).
void sqlConnectScriptPropertiesButtonClick(DataTasks& tasks, int db, ConnectionCopy button);

}  // namespace kv
