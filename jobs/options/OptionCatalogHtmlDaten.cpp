// Catalogue data of the pages "Html", "Daten / Import", "Daten / Export", "Daten / Export 2", "Daten / Script", "Daten / Steuerung", "Daten / DB-1", "Daten / DB-2".
// Each row: name, kind, storages, caption, hint token. Tags, design values, item
// lists and three-state details are applied in OptionCatalog.cpp.
#include "jobs/options/OptionCatalogRows.h"

namespace kv {

// Every row here is stored with the job and has an empty hint token, so none of these options can
// be found by a switch. This is the last group the constructor adds; ApplyDetails runs straight
// after it and needs these names in exactly this spelling, mixed case such as "sqlimpFile" and
// "sqlImpFolder" included.
void AddCatalogHtmlDaten(std::vector<OptionSpec>& out) {
  // Html
  static const CatalogRow kHtml[] = {
      {"OptHtmlDownload", CatalogKind::CheckBox, kJ, "Download ausführen", ""},
      {"OptHtmlExport", CatalogKind::CheckBox, kJ, "Ergebnis exportieren", ""},
      {"OptHtmlExtDatei1", CatalogKind::CheckBox, kJ, "Datei\n0", ""},
      {"OptHtmlExtDatei2", CatalogKind::CheckBox, kJ, "Datei\n1", ""},
      {"OptHtmlExtDatei3", CatalogKind::CheckBox, kJ, "Datei\n2", ""},
      {"OptHtmlExtDatei4", CatalogKind::CheckBox, kJ, "Datei\n3", ""},
      {"OptHtmlExtDatei5", CatalogKind::CheckBox, kJ, "Datei\n4", ""},
      {"OptHtmlExtDatei6", CatalogKind::CheckBox, kJ, "Datei\n5", ""},
      {"OptHtmlSelect", CatalogKind::CheckBox, kJ, "Abfrage ausführen", ""},
      {"htmlExpFile", CatalogKind::ButtonEdit, kJ, "Dateiname mit Erweiterung ( .html oder .htm )", ""},
      {"htmlExpFolder", CatalogKind::ButtonEdit, kJ, "Ordner", ""},
      {"htmlPar", CatalogKind::ButtonEdit, kJ, "Parameter", ""},
      {"htmlKeyWord", CatalogKind::TextEdit, kJ, "Suchwort", ""},
      {"htmlPass", CatalogKind::TextEdit, kJ, "Passwort", ""},
      {"htmlUrl", CatalogKind::TextEdit, kJ, "URL/IP", ""},
      {"htmlUser", CatalogKind::TextEdit, kJ, "Benutzer", ""},
      {"OptHTMLproxy", CatalogKind::TextEdit, kJ, "Proxy", ""},
      {"OptUserAgent", CatalogKind::TextEdit, kJ, "[Agent]", ""},
      {"OptHtmlTimeout1", CatalogKind::SpinEdit, kJ, "Timeout verbinden", ""},
      {"OptHtmlTimeout2", CatalogKind::SpinEdit, kJ, "Timeout download", ""},
  };
  // The captions of the file series count from 0 but the names and tags from 1: OptHtmlExtDatei3
  // shows 2 and gets tag 3. The timeouts start at 10 and 3600 and htmlPass becomes a password
  // field, all set by ApplyDetails.
  AddRows(out, "Html", kHtml);
  // Daten / Import
  static const CatalogRow kDatenImport[] = {
      {"optSqlImpBuildFieldName", CatalogKind::CheckBox, kJ, "Feldname XF# / XF#_1.Zeile", ""},
      {"OptSqlImpDecimalPoint", CatalogKind::CheckBox, kJ, "$ / €", ""},
      {"optSqlImpFirstLineFieldNames", CatalogKind::CheckBox, kJ, "1.Zeile mit Feldname", ""},
      {"OptSqlImpFormatUtf8", CatalogKind::CheckBox, kJ, "UTF8", ""},
      {"OptSqlImpTrim", CatalogKind::CheckBox, kJ, "Trim", ""},
      {"optSqlImpTyp1", CatalogKind::CheckBox, kJ, "Tab", ""},
      {"optSqlImpTyp2", CatalogKind::CheckBox, kJ, "Komma", ""},
      {"optSqlImpTyp3", CatalogKind::CheckBox, kJ, "Semikolon", ""},
      {"optSqlImpTyp4", CatalogKind::CheckBox, kJ, "Leer", ""},
      {"sqlimpFile", CatalogKind::ButtonEdit, kJ, "Dateiname mit Erweiterung", ""},
      {"sqlImpFolder", CatalogKind::ButtonEdit, kJ, "Ordner", ""},
      {"SqlTableName", CatalogKind::ButtonEdit, kJ, "Tabellenname", ""},
  };
  // The tag of a separator box is the number in its name, so Semikolon, optSqlImpTyp3, gets 3.
  // optSqlImpFirstLineFieldNames is a plain CheckBox row on purpose: ApplyDetails lets it turn
  // gray, yet threeState stays false, so the gray state isn't stored.
  AddRows(out, "Daten / Import", kDatenImport);
  // Daten / Export
  static const CatalogRow kDatenExport[] = {
      {"OptSqlExpCsv1", CatalogKind::CheckBox, kJ, ".txt", ""},
      {"OptSqlExpCsv2", CatalogKind::CheckBox, kJ, ".csv", ""},
      {"OptSqlExpCsv3", CatalogKind::CheckBox, kJ, "->|", ""},
      {"OptSqlExpCsv4", CatalogKind::CheckBox, kJ, ",", ""},
      {"OptSqlExpCsv5", CatalogKind::CheckBox, kJ, ";", ""},
      {"OptSqlExpTyp1", CatalogKind::CheckBox, kJ, "xls", ""},
      {"OptSqlExpTyp2", CatalogKind::CheckBox, kJ, "xlsx", ""},
      {"OptSqlExpTyp3", CatalogKind::CheckBox, kJ, "txt", ""},
      {"OptSqlExpTyp4", CatalogKind::CheckBox, kJ, "html", ""},
      {"OptSqlExpTyp5", CatalogKind::CheckBox, kJ, "xml", ""},
      {"OptSqlExpTyp6", CatalogKind::CheckBox, kJ, "sql", ""},
      {"OptSqlExpCsv6", CatalogKind::CheckBox3, kJ, "' \"", ""},
      {"sqlExpFile", CatalogKind::ButtonEdit, kJ, "Dateiname ohne Erweiterung", ""},
      {"sqlExpFolder", CatalogKind::ButtonEdit, kJ, "Ordner", ""},
      {"sqlExpReportName", CatalogKind::ButtonEdit, kJ, "Report-Name", ""},
  };
  // OptSqlExpCsv6 stands apart from its series, which does no harm because tags come from the
  // number in the name and not from the row's place. It is the one three-state box of this page:
  // checked means single quotes, grayed means double quotes.
  AddRows(out, "Daten / Export", kDatenExport);
  // Daten / Export 2
  static const CatalogRow kDatenExport2[] = {
      {"OptSqlExpDecimalPoint", CatalogKind::CheckBox, kJ, "$ / € wenn nicht markiert 1,23", ""},
      {"OptSqlExtDatei1", CatalogKind::CheckBox, kJ, "Datei\n0", ""},
      {"OptSqlExtDatei2", CatalogKind::CheckBox, kJ, "Datei\n1", ""},
      {"OptSqlExtDatei3", CatalogKind::CheckBox, kJ, "Datei\n2", ""},
      {"OptSqlExtDatei4", CatalogKind::CheckBox, kJ, "Datei\n3", ""},
      {"OptSqlExtDatei5", CatalogKind::CheckBox, kJ, "Datei\n4", ""},
      {"OptSqlExtDatei6", CatalogKind::CheckBox, kJ, "Datei\n5", ""},
      {"OptSQLExtEmpty", CatalogKind::CheckBox, kJ, "Exportdatei auch wenn Ergebnis leer ist", ""},
      {"OptSqlFeldInhalte", CatalogKind::CheckBox, kJ, "Transfer Fedlinhalte nach Datentyp", ""},
      {"OptSqlFeldNamen", CatalogKind::CheckBox3, kJ, "Transfer Feldnamen 1:1 aus DB-1", ""},
      {"OptSqlMatchNamen", CatalogKind::ButtonEdit, kJ, "Transfer Option Match-Feldname(n)", ""},
  };
  // The "\n" in a caption is a real line break, part of the text. OptSqlFeldNamen is three-state
  // through its CheckBox3 kind, but ApplyDetails gives it no grayedMeaning, so that text stays
  // empty.
  AddRows(out, "Daten / Export 2", kDatenExport2);
  // Daten / Script
  static const CatalogRow kDatenScript[] = {
      {"sqlScriptFile", CatalogKind::ButtonEdit, kJ, "Dateiname mit Erweiterung", ""},
      {"sqlScriptFolder", CatalogKind::ButtonEdit, kJ, "Ordner", ""},
  };
  // AddRow copies the page, name, caption and hint into strings of the spec, so no spec points
  // back into these tables.
  AddRows(out, "Daten / Script", kDatenScript);
  // Daten / Steuerung
  static const CatalogRow kDatenSteuerung[] = {
      {"OptConnectionHold", CatalogKind::CheckBox, kJ, "FB-Server Verbindung halten / trennen", ""},
      {"OptSqlAnzeige", CatalogKind::CheckBox, kJ, "Ergebnis anzeigen", ""},
      {"OptSqlExport", CatalogKind::CheckBox, kJ, "Ergebnisexport", ""},
      {"optSqlImport", CatalogKind::CheckBox, kJ, "Daten-Import", ""},
      {"OptSQLImportDatei", CatalogKind::CheckBox, kJ, "Datei-Import Image", ""},
      {"OptSqlLesen", CatalogKind::CheckBox, kJ, "Sql-Script lesen", ""},
      {"OptSqlQuery", CatalogKind::CheckBox, kJ, "Sql-Abfrage", ""},
      {"OptSqlQueryZeilen", CatalogKind::CheckBox, kJ, "Abfrage zeilenweise", ""},
      {"OptSqlScript", CatalogKind::CheckBox, kJ, "Sql-Script", ""},
      {"OptSqlScriptZeilen", CatalogKind::CheckBox, kJ, "Script zeilenweise", ""},
      {"OptSqlTransfer", CatalogKind::CheckBox, kJ, "Ergebnistransfer -> DB-2", ""},
  };
  // ApplyDetails tags OptSqlLesen and OptSqlScript with 2 and OptSqlScriptZeilen with 3; the other
  // boxes of this page keep 0. A tag therefore doesn't identify a box. All of them start
  // unchecked.
  AddRows(out, "Daten / Steuerung", kDatenSteuerung);
  // Daten / DB-1
  static const CatalogRow kDatenDB1[] = {
      {"SqlServer1FB", CatalogKind::CheckBox, kJ, "Firebird", ""},
      {"SqlServer1MS", CatalogKind::CheckBox, kJ, "MS-Sql", ""},
      {"sqlDatabase", CatalogKind::TextEdit, kJ, "Database", ""},
      {"sqlPass", CatalogKind::TextEdit, kJ, "[Passwort]", ""},
      {"sqlServer", CatalogKind::TextEdit, kJ, "Server", ""},
      {"sqlUser", CatalogKind::TextEdit, kJ, "Benutzer", ""},
      {"SqlServer1My", CatalogKind::CheckBox, kJ, "Maria", ""},
  };
  // The server kinds are separate check boxes, not a radio group, so nothing in the catalogue
  // keeps two of them from being checked at once. The login fields of this first connection have
  // no number in their names, while those of the second end in 2.
  AddRows(out, "Daten / DB-1", kDatenDB1);
  // Daten / DB-2
  static const CatalogRow kDatenDB2[] = {
      {"SqlServer2FB", CatalogKind::CheckBox, kJ, "Firebird", ""},
      {"SqlServer2MS", CatalogKind::CheckBox, kJ, "MS-Sql", ""},
      {"SqlDatabase2", CatalogKind::TextEdit, kJ, "Database", ""},
      {"SqlPass2", CatalogKind::TextEdit, kJ, "[Passwort]", ""},
      {"SqlServer2", CatalogKind::TextEdit, kJ, "Server", ""},
      {"SqlUser2", CatalogKind::TextEdit, kJ, "Benutzer", ""},
      {"SqlServer2My", CatalogKind::CheckBox, kJ, "Maria", ""},
  };
  // Lookups ignore case, so a new name must differ from the existing ones by more than capitals:
  // "SQLSERVER" finds the DB-1 edit sqlServer, and only the 2 leads to this page's SqlServer2. A
  // second row with an equal name would never be reached by Find.
  AddRows(out, "Daten / DB-2", kDatenDB2);
}

}  // namespace kv
