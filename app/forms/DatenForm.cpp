// "Daten": on tabs, the two connections first, then what a run does with them, the
// import, the script, the export and the transfer. The page shows the form beside the buttons, the
// statement editor and the result grid (app/DataPanel.cpp).
#include "app/forms/PageForm.h"

namespace kv {

// Returns the page as plain data: each entry is one group together with the tab it belongs to, and
// several groups can name the same tab, as the two connections do. The control names are strings
// that the compiler does not check, and their spelling is uneven, such as "sqlServer" for DB-1
// beside "SqlServer2" for DB-2, or "optSqlImport" beside "OptSqlExport". Copy them as they stand
// when moving a field to another row or tab.
PageForm DatenForm() {
  // Puts the tab's name in front, so that the list below reads tab first, then group. The group is
  // taken by value and moved on, which spares a second copy of its nested lists. A tab's name is
  // repeated for each of its groups, so renaming a tab means changing it in all of them.
  const auto on = [](const char* tab, FormGroup g) { return OnTab(tab, std::move(g)); };
  // In a Grid the captions and the names of a row pair up by position, so both lists need the same
  // length and order. The same caption can sit at another place in another grid: "Tab" is first
  // for the import and belongs to optSqlImpTyp1, but third for the text export and belongs to
  // OptSqlExpCsv3. The attachment captions count from 0 and the names from 1, so "Datei 0" is
  // OptSqlExtDatei1 and "Datei 5" is OptSqlExtDatei6.
  return {"Daten",
          {
              on("Verbindung", Framed("Verbindung DB-1", {{"SqlServer1FB", "SqlServer1MS", "SqlServer1My"},
                                                           {"sqlServer"},
                                                           {"sqlDatabase"},
                                                           {"sqlUser"},
                                                           {"sqlPass"}})),
              on("Verbindung", Framed("Verbindung DB-2", {{"SqlServer2FB", "SqlServer2MS", "SqlServer2My"},
                                                           {"SqlServer2"},
                                                           {"SqlDatabase2"},
                                                           {"SqlUser2"},
                                                           {"SqlPass2"}})),
              on("Steuerung", Framed("Im Lauf ausführen", {{"OptSqlQuery", "OptSqlQueryZeilen"},
                                                            {"OptSqlScript", "OptSqlScriptZeilen"},
                                                            {"OptSqlLesen"},
                                                            {"optSqlImport", "OptSQLImportDatei"},
                                                            {"OptSqlExport", "OptSqlTransfer"},
                                                            {"OptSqlAnzeige"},
                                                            {"OptConnectionHold"}})),
              on("Import", Framed("Import", {{"sqlImpFolder"},
                                             {"sqlimpFile"},
                                             {"SqlTableName"},
                                             {"optSqlImpFirstLineFieldNames", "optSqlImpBuildFieldName"},
                                             {"OptSqlImpFormatUtf8", "OptSqlImpTrim", "OptSqlImpDecimalPoint"}})),
              on("Import", Grid("Import-Trennzeichen", {"Tab", "Komma", "Semikolon", "Leerzeichen"},
                                {"Felder getrennt durch"},
                                {{"optSqlImpTyp1", "optSqlImpTyp2", "optSqlImpTyp3", "optSqlImpTyp4"}})),
              on("Script", Framed("Script", {{"sqlScriptFolder"}, {"sqlScriptFile"}})),
              on("Export", Framed("Export", {{"sqlExpFolder"},
                                             {"sqlExpFile"},
                                             {"sqlExpReportName"},
                                             {"OptSqlExpDecimalPoint"},
                                             {"OptSQLExtEmpty"}})),
              on("Export", Grid("Exportformat", {"xls", "xlsx", "txt", "html", "xml", "sql"}, {"Format"},
                                {{"OptSqlExpTyp1", "OptSqlExpTyp2", "OptSqlExpTyp3", "OptSqlExpTyp4", "OptSqlExpTyp5",
                                  "OptSqlExpTyp6"}})),
              on("Export", Grid("Textexport", {".txt", ".csv", "Tab", "Komma", "Semikolon", "' \""},
                                {"Endung und Trennzeichen"},
                                {{"OptSqlExpCsv1", "OptSqlExpCsv2", "OptSqlExpCsv3", "OptSqlExpCsv4", "OptSqlExpCsv5",
                                  "OptSqlExpCsv6"}})),
              on("Export", Grid("Als Anhang der Protokoll-Mail",
                                {"Datei 0", "Datei 1", "Datei 2", "Datei 3", "Datei 4", "Datei 5"}, {"Exportierte Datei"},
                                {{"OptSqlExtDatei1", "OptSqlExtDatei2", "OptSqlExtDatei3", "OptSqlExtDatei4",
                                  "OptSqlExtDatei5", "OptSqlExtDatei6"}})),
              on("Transfer", Framed("Transfer nach DB-2", {{"OptSqlFeldNamen"}, {"OptSqlFeldInhalte"}, {"OptSqlMatchNamen"}})),
          }};
}

}  // namespace kv
