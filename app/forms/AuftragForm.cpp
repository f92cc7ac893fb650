// "Auftrag" beside the job list (built by the window): the job's description, its
// folders and files as the run reads them, the programs around it, what a run works on
// how fast and with how many errors; short fields share a row, so that the form fits
// beside the list.
#include "app/forms/PageForm.h"

namespace kv {

PageForm AuftragForm() {
  return {"Auftrag",
          {
              Framed("", {{"AuftragInfo"}}),
              Framed("Ordner und Dateien des Auftrags", {{"SuchPfad2"},
                                                         {"ZielPfad2"},
                                                         {"SuchDatei2", "FilterDatei2"},
                                                         {"ArchivPfad12", "ArchivPfad22"},
                                                         {"VersionPfad2"}}),
              Framed("Externe Programme", {{"XPRV2", "XPRN2"}, {"APRV2", "APRN2"}}),
              Framed("In Arbeit", {{"AktPfad"}, {"AktZiel"}, {"AktDatei"}, {"AktArchiv", "AktArchiv2"}, {"AktVersion"}}),
              Framed("Bearbeitet", {{"doitTime", "doitFile", "doitByte"}}),
              Framed("Kopiert", {{"copyTime", "copyByte"}}),
              Framed("Fehler", {{"ErrorCount", "ErrorSize", "ErrorCountAll"}, {"ErrorExtern", "ErrorHtml", "ErrorSql"}}),
          }};
}

}  // namespace kv
