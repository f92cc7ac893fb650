// Catalogue data of the pages "Auftrag", "Auswahl".
// Each row: name, kind, storages, caption, hint token. Tags, design values, item
// lists and three-state details are applied in OptionCatalog.cpp.
#include "jobs/options/OptionCatalogRows.h"

namespace kv {

// Runs first in the catalogue's constructor, so these rows take the lowest indexes. A name here is
// also the key for ApplyDetails and the storage lists, both of which throw when they can't find
// it; rename a row only together with its uses there. The storage bits of a row don't put it into
// a storage list: the constructor checks that a listed control exists, not that its bits agree, so
// both places have to be kept in step.
void AddCatalogAuftragAuswahl(std::vector<OptionSpec>& out) {
  // Auftrag
  static const CatalogRow kAuftrag[] = {
      {"AuftragInfo", CatalogKind::Memo, kC, "Auftragsbeschreibung", ""},
      {"JobList", CatalogKind::JobList, kC, "", ""},
      {"AktPfad", CatalogKind::TextEdit, 0, "", ""},
      {"AktZiel", CatalogKind::TextEdit, 0, "", ""},
      {"AktDatei", CatalogKind::TextEdit, 0, "", ""},
  };
  // AktPfad, AktZiel and AktDatei carry 0 as storages, so stored() is false for them: they hold
  // the current display values, not settings. ApplyDetails gives the three a tag of -1.
  AddRows(out, "Auftrag", kAuftrag);
  // Auswahl
  static const CatalogRow kAuswahl[] = {
      {"LogAuftraginfo", CatalogKind::CheckBox, kC, "Auftragsbeschreibung ins Protokoll schreiben", "/PI"},
      {"LogNotNullOnly", CatalogKind::CheckBox, kC, "Nur Werte und Texte größer 0 protokollieren", "/P1"},
      {"MaxErrorsStopAll", CatalogKind::CheckBox, kC, "Ab", "/PMFS"},
      {"OptPlaySound", CatalogKind::CheckBox, kC, "Bei Fehler und Ende Sounds abspielen", "/XPS"},
      {"SaveLogHtml", CatalogKind::CheckBox, kC, "Protokoll in HTML einbetten", "/PHM"},
      {"SaveLogSingle", CatalogKind::CheckBox, kC, "Bei Einzelstart Protokoll abhängig speichern", "/PE1"},
      {"SaveLogSingleExclude", CatalogKind::CheckBox, kC, "Bei Einzelstart Protokoll nie speichern", "/PE0"},
      {"systemLog", CatalogKind::CheckBox, kC, "Systeminformationen ins Protokoll schreiben", "/SIL"},
      {"ArcLog", CatalogKind::CheckBox, kJ, "", "/PVA"},
      {"CopyLog", CatalogKind::CheckBox, kJ, "", "/PKN"},
      {"DelLog", CatalogKind::CheckBox, kJ, "", "/PDL"},
      {"doitLog", CatalogKind::CheckBox, kJ, "", "/PDB"},
      {"DownLog", CatalogKind::CheckBox, kJ, "", "/PKD"},
      {"ErrorLog", CatalogKind::CheckBox, kJ, "", "/PDF"},
      {"FiltLog", CatalogKind::CheckBox, kJ, "", "/PDU"},
      {"OverLog", CatalogKind::CheckBox, kJ, "", "/PKG"},
      {"skipLog", CatalogKind::CheckBox, kJ, "", "/PDU"},
      {"UpdateLog", CatalogKind::CheckBox, kJ, "", "/PKU"},
      {"VerLog", CatalogKind::CheckBox, kJ, "", "/PVV"},
      {"SaveKonfig", CatalogKind::CheckBox, kJ | kC, "Konfiguration bei Programmende speichern", "/XKS"},
      {"SaveLog", CatalogKind::CheckBox, kJ | kC, "Protokoll automatisch speichern", "/PS"},
      {"OptZeiteinheit", CatalogKind::CheckBox3, kC, "Anzeige pro Sekunde/Minute/Stunde", "/XAE"},
      {"DirLog", CatalogKind::CheckBox3, kJ, "", "/PVB"},
      {"SummeLog", CatalogKind::CheckBox3, kJ | kC, "Protokoll Zusammenfassung (# mit Optionen)", "/PZ"},
      {"LogBetreff", CatalogKind::ButtonEdit, kC, "Protokollbetreff für alle Aufträge (E-Mail)", "/PB="},
      {"LogDatei", CatalogKind::ButtonEdit, kC, "Protokolldateiname für alle Aufträge", "/PD="},
      {"LogPfad", CatalogKind::ButtonEdit, kC, "Protokollordner für alle Aufträge", "/P="},
      {"ArchivPfad", CatalogKind::ButtonEdit, kJ, "", ""},
      {"ArchivPfad2", CatalogKind::ButtonEdit, kJ, "", ""},
      {"FilterDatei", CatalogKind::ButtonEdit, kJ, "", ""},
      {"SuchDatei", CatalogKind::ButtonEdit, kJ, "", ""},
      {"SuchPfad", CatalogKind::ButtonEdit, kJ, "", ""},
      {"VersionPfad", CatalogKind::ButtonEdit, kJ, "", ""},
      {"ZielPfad", CatalogKind::ButtonEdit, kJ, "", ""},
      {"MaxErrorsStopAllCount", CatalogKind::SpinEdit, kC, "Fehler, alle Aufträge anhalten", "/PMF="},
  };
  // SaveKonfig, SaveLog and SummeLog combine both bits and so belong to the job and the common
  // storage alike. A hint token is no key to a box, since FiltLog and skipLog both carry "/PDU".
  // OptZeiteinheit, DirLog and SummeLog are CheckBox3 rows and become three-state, but
  // ApplyDetails takes the grayed state away from OptZeiteinheit again.
  AddRows(out, "Auswahl", kAuswahl);
}

}  // namespace kv
