/*
 * Holds German label texts of the window in constant tables, each built at the first call of its
 * function and unchanged afterwards. Two functions look up a caption by a control's name and
 * answer an empty string for a name they do not hold. The third hands out a whole list of
 * read-only page fields, which the main window walks when it is created to paint each field by
 * name. No function consults the table of another.
 */
#include "app/LayoutCaptions.h"

#include <map>

namespace kv {

// Names match exactly, case included. "SuchPfad" gives "Quellordner", while "SuchPfad2" gives ""
// because that field has its caption in DisplayFields.
std::string LayoutCaption(const std::string& name) {
  static const std::map<std::string, std::string> kCaptions = {
      // "Auswahl": the folders and masks of a job.
      {"SuchPfad", "Quellordner"},
      {"ZielPfad", "Zielordner"},
      {"ArchivPfad", "Archiv"},
      {"ArchivPfad2", "Archiv 2"},
      {"VersionPfad", "Version"},
      {"SuchDatei", "Dateien"},
      {"FilterDatei", "Filter"},
      // "Auswahl": what the protocol lists.
      {"ArcLog", "Archivierte Dateien protokollieren"},
      {"CopyLog", "Neue Dateien protokollieren"},
      {"DelLog", "Gelöschte Dateien protokollieren"},
      {"doitLog", "Bearbeitete Dateien protokollieren"},
      {"DownLog", "Ältere Dateien protokollieren"},
      {"ErrorLog", "Fehler protokollieren"},
      {"FiltLog", "Gefilterte Dateien protokollieren"},
      {"OverLog", "Überschriebene Dateien protokollieren"},
      {"skipLog", "Übersprungene Dateien protokollieren"},
      {"UpdateLog", "Aktualisierte Dateien protokollieren"},
      {"VerLog", "Versionierte Dateien protokollieren"},
      {"DirLog", "Ordner protokollieren ([#] nur Neue und Entfernte)"},
      // "Auftrag": what the run works on.
      {"AktPfad", "Aktueller Quellordner"},
      {"AktZiel", "Aktueller Zielordner"},
      {"AktDatei", "Aktuelle Datei"},
      // Week and month lists.
      {"ProgWochentag", "Programm - Wochentage"},
      {"JobWochentag", "Auftrag - Wochentage"},
      {"FreigabeWochentag", "Freigabe an"},
      {"OptArchivBitWTVoll", "Vollsicherung an"},
      {"OptMonatFreigabe", "Freigabe im"},
  };
  auto it = kCaptions.find(name);
  // An empty result stands for "not in the table", so an entry with an empty text could not be
  // told from a missing one.
  return it == kCaptions.end() ? std::string() : it->second;
}

// "APVD1" is answered here but gives "" in LayoutCaption, so the caller has to ask the function
// that fits its case.
std::string CaptionOverride(const std::string& name) {
  static const std::map<std::string, std::string> kCaptions = {
      {"APVD1", "Externer Programmaufruf vor jeder Datei die bearbeitet wird"},
      {"APND1", "Externer Programmaufruf nach jeder bearbeiteten Datei"},
  };
  auto it = kCaptions.find(name);
  return it == kCaptions.end() ? std::string() : it->second;
}

// RefreshRunDisplay and PaintErrorCounters in the main window look up fields by names listed here
// and silently skip one they do not find, so a name changed only here can leave its field
// unfilled.
const std::vector<PageDisplayField>& DisplayFields() {
  // Captions repeat ("Dauer" belongs to doitTime and copyTime), so only the name identifies a row.
  // Rows with three values leave the hint null; test it before use.
  static const std::vector<PageDisplayField> kFields = {
      {"AktArchiv", "Auftrag", "Aktueller Archivordner"},
      {"AktArchiv2", "Auftrag", "Aktueller Archivordner 2"},
      {"AktVersion", "Auftrag", "Aktueller Versionsordner"},
      {"SuchPfad2", "Auftrag", "Quellordner"},
      {"ZielPfad2", "Auftrag", "Zielordner"},
      {"ArchivPfad12", "Auftrag", "Archiv"},
      {"ArchivPfad22", "Auftrag", "Archiv 2"},
      {"VersionPfad2", "Auftrag", "Version"},
      {"SuchDatei2", "Auftrag", "Dateien"},
      {"FilterDatei2", "Auftrag", "Filter"},
      {"doitTime", "Auftrag", "Dauer"},
      {"doitFile", "Auftrag", "Dateien/Sekunde"},
      {"doitByte", "Auftrag", "KBytes/Sekunde"},
      {"copyTime", "Auftrag", "Dauer"},
      {"copyByte", "Auftrag", "KBytes/Sekunde"},
      {"XPRV2", "Auftrag", "Globales externes Programm vorher"},
      {"XPRN2", "Auftrag", "Globales externes Programm nacher"},
      {"APRV2", "Auftrag", "Externes Programm vor Auftrag"},
      {"APRN2", "Auftrag", "Externes Programm nach Auftrag"},
      // The error counters of the run.
      {"ErrorCount", "Auftrag", "Anzahl", "Anzahl der aufgetretenen Fehler"},
      {"ErrorSize", "Auftrag", "KBytes", "Gesamtgröße der fehlerhaften Dateien"},
      {"ErrorCountAll", "Auftrag", "Alle Aufträge", "Anzahl aller aufgetretenen Fehler"},
      {"ErrorExtern", "Auftrag", "Extern", "Anzahl der aufgetretenen Externaufruf-Fehler"},
      {"ErrorHtml", "Auftrag", "Html", "Anzahl der aufgetretenen Html-Fehler"},
      {"ErrorSql", "Auftrag", "Daten", "Anzahl der aufgetretenen Daten-Fehler"},
      {"Progstartzeit2", "Planung", "Programm - Startzeit"},
      {"JobStartzeit2", "Planung", "Auftrag - Startzeit"},
  };
  return kFields;
}

}  // namespace kv
