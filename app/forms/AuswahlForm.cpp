// "Auswahl": what a job copies from where to where first, then what its protocol holds.
#include "app/forms/PageForm.h"

namespace kv {

// Returns the page as plain data and creates no widget itself. Each inner brace list is one row,
// so "ErrorLog" and "doitLog" stand side by side, while "skipLog" has a row to itself.
PageForm AuswahlForm() {
  // The control names are bare strings, so a misspelt one still compiles. The ">" in
  // "MaxErrorsStopAllCount>" is part of the string and has to survive a rename. The two protocol
  // groups also pass a last argument of 1, which the first three leave out.
  return {"Auswahl",
          {
              Framed("Quelle und Ziel", {{"SuchPfad"}, {"ZielPfad"}, {"SuchDatei"}, {"FilterDatei"}}),
              Framed("Archiv- und Versionsordner", {{"ArchivPfad"}, {"ArchivPfad2"}, {"VersionPfad"}}),
              Framed("Programm", {{"SaveKonfig"},
                                  {"MaxErrorsStopAll", "MaxErrorsStopAllCount>"},
                                  {"OptPlaySound"},
                                  {"OptZeiteinheit"}}),
              Framed("Protokoll",
                     {{"LogPfad"},
                      {"LogDatei"},
                      {"LogBetreff"},
                      {"SaveLog"},
                      {"SaveLogHtml"},
                      {"SummeLog"},
                      {"LogAuftraginfo"},
                      {"LogNotNullOnly"},
                      {"systemLog"},
                      {"SaveLogSingle"},
                      {"SaveLogSingleExclude"}},
                     1),
              Framed("Im Protokoll aufführen",
                     {{"ErrorLog", "doitLog"},
                      {"CopyLog", "UpdateLog"},
                      {"OverLog", "DownLog"},
                      {"DelLog", "ArcLog"},
                      {"VerLog", "FiltLog"},
                      {"skipLog"},
                      {"DirLog"}},
                     1),
          }};
}

}  // namespace kv
