// "Einstellung": how a job copies, in the order a job is set up: what the run does,
// mirroring and deleting, folders, which files, attributes, target space, display.
// The check boxes captioned "...-Einstellungen" or "...-Sonderaktionen" head their groups;
// short check boxes share a row, so that the page fits a window 860 high.
#include "app/forms/PageForm.h"

namespace kv {

PageForm EinstellungForm() {
  return {"Einstellung",
          {
              Headed("OptTest", "Suchlauf ohne kopieren/löschen (mit Extern)",
                     {{"OptExtern", "MaxErrorsStop", "MaxErrors>"}, {"NoFilesStop"}, {"CopyBlockSize", "CopyPause"}}),
              Headed("OptAbgleich", "Abgleich Quelle   --> Zieldateien löschen",
                     {{"OptSync", "OptMove"}, {"OptVersion", "OptVersAbgleich"}, {"OptArchiv", "OptArchiv2"}, {"OptArchivPfad"}}),
              Headed("OptDelete", "Dateien im Zielordner löschen", {{"OptDelete2", "OptDirLeer"}, {"OptDelOverwrite"}}),
              Headed("OptSubPfad", "Unterordner einschließen",
                     {{"OptEmptyFolderCopy", "OptOnePfad"},
                      {"OptQuelPfad", "OptQuellAll"},
                      {"OptZielAll", "OptGrpSuffix"},
                      {"OptGrpPfad"}}),
              Framed("Zielspeicher", {{"OptZielMax", "ZielMax>"}, {"OptZielFreiCheck", "ZielFreiMB>"}, {"ZielBlock"}}),
              Headed("OptAnzeige", "", {{"OptFehler", "OptFortschritt"}, {"optZielFrei"}}),
              Headed("OptNurNeu", "Nur neue und aktualisierte Dateien auswählen",
                     {{"OptUpdate"},
                      {"optAuchGroesse", "OptUngleichDatum"},
                      {"OptUngleichGroesse", "OptNullByteCopy"},
                      {"OptArchivBit2"},
                      {"diffSekunden"},
                      {"OptDSTignore"}},
                     1),
              Framed("Alter",
                     {{"OptAlter", "OptNeuer"},
                      {"sollJahre", "sollMonate", "sollTage"},
                      {"sollStunden", "sollMinuten", "sollSekunden"}},
                     1),
              Headed("OptNurDatum", "", {{"VonDatum", "VonZeit~"}, {"BisDatum", "BisZeit~"}}, 1),
              Headed("OptNurGroesse", "", {{"VonGroesse", "BisGroesse"}}, 1),
              Headed("OptTextFind", "", {{"OptTextFindInhalt"}, {"OptTextFindWord"}}, 1),
              Grid("Dateiattribute", {"Schreibgeschützt", "Archiv", "Versteckt", "System"},
                   {{"OptAQR", "OptAQA", "OptAQH", "OptAQY"},
                    {"OptAKR", "OptAKA", "OptAKH", "OptAKY"},
                    {"OptAZR", "OptAZA", "OptAZH", "OptAZY"},
                    {"OptAUR", "OptAUA", "OptAUH", "OptAUY"}},
                   1),
          }};
}

}  // namespace kv
