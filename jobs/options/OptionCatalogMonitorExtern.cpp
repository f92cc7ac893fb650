// Catalogue data of the pages "Monitor / Dateien", "Extern", "Extern / vor dem Auftrag", "Extern / vor jeder Datei", "Extern / nach jeder Datei", "Extern / nach dem Auftrag".
// Each row: name, kind, storages, caption, hint token. Tags, design values, item
// lists and three-state details are applied in OptionCatalog.cpp.
#include "jobs/options/OptionCatalogRows.h"

namespace kv {

// The page title is passed beside each table because a row has no page field, and AddRows takes
// the row count from the array type, so adding a row needs no count changed. A row's storage mask
// goes with a key in OptionCatalogStorage.cpp: kJ (1) with JobStorageList, kC (2) with
// CommonStorageList. Its kind goes with the property after the dot: CheckBox with "APV.Checked",
// CheckBox3 with "AXX.State", ButtonEdit with "XPRV.Text", SpinEdit with "XPZ.Value". A new name,
// kind or mask here therefore needs the matching change in the list.
void AddCatalogMonitorExtern(std::vector<OptionSpec>& out) {
  // Monitor / Dateien
  static const CatalogRow kMonitorDateien[] = {
      {"optFolderMon1", CatalogKind::CheckBox, kJ, "Einstellungen", "/QM1"},
      {"optFolderMon2", CatalogKind::CheckBox, kJ, "Unterordner auch überwachen", "/QM2"},
      {"optFolderMon3", CatalogKind::CheckBox, kJ, "und beim Start wenn eine Datei  gefunden wird", "/QM3"},
      {"optFolderMonAttr", CatalogKind::CheckBox, kJ, "Änderung der Attribute", "/QMAT"},
      {"optFolderMonCreationTime", CatalogKind::CheckBox, kJ, "Zeitstempel - Angelegt", "/QMAD"},
      {"optFolderMonDirName", CatalogKind::CheckBox, kJ, "Änderung der Ordnernamen", "/QMON"},
      {"OptFolderMonDoChanged", CatalogKind::CheckBox, kJ, "Ordner/Dateieintrag oder Inhalt geändert wird", "/QMDC"},
      {"OptFolderMonDoDeleted", CatalogKind::CheckBox, kJ, "Ordner/Datei-Eintrag entfernt wird", "/QMDD"},
      {"OptFolderMonDoNew", CatalogKind::CheckBox, kJ, "Ereignis-Filter: Auftrag starten wenn ein", "/QMDN"},
      {"OptFolderMonFileName", CatalogKind::CheckBox, kJ, "Ereignisse die überwacht werden sollen", "/QMDN"},
      {"optFolderMonLastAccessTime", CatalogKind::CheckBox, kJ, "Zeitstempel - Letzter Zugriff", "/QMLL"},
      {"optFolderMonLastWriteTime", CatalogKind::CheckBox, kJ, "Zeitstempel - Letzte Änderung", "/QMLS"},
      {"optFolderMonLog", CatalogKind::CheckBox, kJ, "Ereignisse ins Protokoll schreiben", "/QMPR"},
      {"optFolderMonSecurityAttr", CatalogKind::CheckBox, kJ, "Änderung der Sicherheits-Attribute", "/QMSA"},
      {"optFolderMonSize", CatalogKind::CheckBox, kJ, "Änderung der Größe", "/QMGR"},
      {"optFolderMonStartAll", CatalogKind::CheckBox, kJ, "Alle Aufträge starten", "/QMA"},
      {"OptFolderMonWait", CatalogKind::SpinEdit, kJ, "Sekunden Startverzögerung", ""},
  };
  // The names mix "optFolder" and "OptFolder", and the stored keys repeat that spelling exactly,
  // as in "OptFolderMonDoNew.Checked", so keep both in step. SkippedByDefaults lowercases a name
  // before it looks for "optfolder", so the check boxes of this page keep their state when the
  // defaults are applied, whichever spelling they use.
  AddRows(out, "Monitor / Dateien", kMonitorDateien);
  // Extern
  static const CatalogRow kExtern[] = {
      {"XMA1", CatalogKind::CheckBox, kC, "Externe Dateien an Mail anhängen", "/XMA1"},
      {"XMAF", CatalogKind::CheckBox, kC, "Fehler wenn Anhang fehlt", "/XMAF"},
      {"XPAllways", CatalogKind::CheckBox, kC, "Global Extern Vorher/Nachher immer, auch bei Einzelstart ausführen", "/XPAW"},
      {"XPF", CatalogKind::CheckBox, kC, "Bei Fehler alle Aufträge abbrechen", "/XPF"},
      {"XPN", CatalogKind::CheckBox, kC, "Externer Programmaufruf nach allen Aufträgen", "/XPN"},
      {"XPV", CatalogKind::CheckBox, kC, "Externer Programmaufruf vor allen Aufträgen", "/XPV"},
      {"XPW", CatalogKind::CheckBox, kC, "Auf Programmende", "/XPW"},
      {"XPX", CatalogKind::CheckBox, kC, "beenden", "/XPX"},
      {"APF", CatalogKind::CheckBox, kJ, "Bei Fehler diesen Auftrag abbrechen", "/APF"},
      {"OptProtFind", CatalogKind::CheckBox3, kC, "Suchwort in allen ext. Protokollen suchen und Fehlerzähler erhöhen", "/FPTX"},
      {"AXX", CatalogKind::CheckBox3, kJ, "karveno aktualisieren", "/AXX"},
      {"xInfo1", CatalogKind::ButtonEdit, kC, "xInfo1", "/xInfo1="},
      {"xInfo2", CatalogKind::ButtonEdit, kC, "xInfo2", "/xInfo2="},
      {"xInfo3", CatalogKind::ButtonEdit, kC, "xInfo3", "/xInfo3="},
      {"xInfo4", CatalogKind::ButtonEdit, kC, "xInfo4", "/xInfo4="},
      {"xInfo5", CatalogKind::ButtonEdit, kC, "xInfo5", "/xInfo5="},
      {"XMAD", CatalogKind::ButtonEdit, kC, "Datei-0", "/XMAD="},
      {"XMAD1", CatalogKind::ButtonEdit, kC, "Datei-1", "/XMAD1="},
      {"XMAD2", CatalogKind::ButtonEdit, kC, "Datei-2", "/XMAD2="},
      {"XMAD3", CatalogKind::ButtonEdit, kC, "Datei-3", "/XMAD3="},
      {"XMAD4", CatalogKind::ButtonEdit, kC, "Datei-4", "/XMAD4="},
      {"XMAD5", CatalogKind::ButtonEdit, kC, "Datei-5", "/XMAD5="},
      {"XPAN", CatalogKind::ButtonEdit, kC, "Parameter", ""},
      {"XPAV", CatalogKind::ButtonEdit, kC, "Parameter", ""},
      {"XPLN", CatalogKind::ButtonEdit, kC, "Protokoll", ""},
      {"XPLV", CatalogKind::ButtonEdit, kC, "Protokoll", ""},
      {"XPRN", CatalogKind::ButtonEdit, kC, "Programm", ""},
      {"XPRV", CatalogKind::ButtonEdit, kC, "Programm", ""},
      {"OptProtFindText", CatalogKind::TextEdit, kC, "Suchwort", "/FPTT="},
      {"XPZ", CatalogKind::SpinEdit, kC, "Sek. warten und es dann", ""},
  };
  // Most rows here are kC, but APF and AXX are kJ: their keys "APF.Checked" and "AXX.State" are in
  // the job list, so the mask has to be read per row and not per page. Captions repeat
  // ("Parameter" is both XPAN and XPAV), so only the name tells two rows apart. XPW, XPZ and XPX
  // read on as one sentence, "Auf Programmende", "Sek. warten und es dann", "beenden", and a
  // change to one caption has to fit the other two.
  AddRows(out, "Extern", kExtern);
  // Extern / vor dem Auftrag
  static const CatalogRow kExternvordemAuftrag[] = {
      {"APV", CatalogKind::CheckBox, kJ, "Externer Programmaufruf vor dem Auftrag", "/APV"},
      {"APW1", CatalogKind::CheckBox, kJ, "Auf Programmende", "/APW1"},
      {"APW2", CatalogKind::CheckBox, kJ, "Bevor eine Aktion des Auftrags ausgeführt wird,", ""},
      {"APX1", CatalogKind::CheckBox, kJ, "beenden", "/APX1"},
      {"APAV", CatalogKind::ButtonEdit, kJ, "Parameter", ""},
      {"APLV", CatalogKind::ButtonEdit, kJ, "Protokoll", ""},
      {"APRV", CatalogKind::ButtonEdit, kJ, "Programm", ""},
      {"APZ1", CatalogKind::SpinEdit, kJ, "Sek. warten und es dann", ""},
      {"APZ2", CatalogKind::SpinEdit, kJ, "Sekunden abwarten", ""},
  };
  // Two sentences are spread over several controls here: APW1, APZ1 and APX1 form the one about
  // waiting for the program's end, and APW2 with APZ2 the one about a delay before the job's first
  // action. An empty hint token, as at APW2, is a normal value; the Option constructor then starts
  // with an empty hint.
  AddRows(out, "Extern / vor dem Auftrag", kExternvordemAuftrag);
  // Extern / vor jeder Datei
  static const CatalogRow kExternvorjederDatei[] = {
      {"APVD1", CatalogKind::CheckBox, kJ, "oder wenn die Option \"[x] Extern/Html/Daten ausgewählt ist", "/APVD1"},
      {"APVDW", CatalogKind::CheckBox, kJ, "Auf Programmende", "/APVDW"},
      {"APVDX", CatalogKind::CheckBox, kJ, "beenden", "/APVDX"},
      {"APVDPL", CatalogKind::ButtonEdit, kJ, "Protokoll", "/APVDPL"},
      {"APVDPP", CatalogKind::ButtonEdit, kJ, "Parameter", "/APVDPP"},
      {"APVDPR", CatalogKind::ButtonEdit, kJ, "Programm", ""},
      {"APVDZ", CatalogKind::SpinEdit, 0, "Sek. warten und es dann", ""},
  };
  // APVDZ has the storage mask 0, and JobStorageList holds no key for it, so mask and list agree
  // that it belongs to no storage. The other six rows are kJ and each has its key there.
  AddRows(out, "Extern / vor jeder Datei", kExternvorjederDatei);
  // Extern / nach jeder Datei
  static const CatalogRow kExternnachjederDatei[] = {
      {"APND1", CatalogKind::CheckBox, kJ, "oder wenn die Option \"[x] Extern/Html/Daten ausgewählt ist", "/APND1"},
      {"APNDW", CatalogKind::CheckBox, kJ, "Auf Programmende", "/APNDW"},
      {"APNDX", CatalogKind::CheckBox, kJ, "beenden", "/APNDX"},
      {"APNDPL", CatalogKind::ButtonEdit, kJ, "Protokoll", ""},
      {"APNDPP", CatalogKind::ButtonEdit, kJ, "Parameter", ""},
      {"APNDPR", CatalogKind::ButtonEdit, kJ, "Programm", ""},
      {"APNDZ", CatalogKind::SpinEdit, kJ, "Sek. warten und es dann", ""},
  };
  // The names follow the page before with APND in place of APVD, but the rows are not exact
  // copies: APNDZ is kJ and has the key "APNDZ.Value". Compare masks and hints one by one when
  // carrying a change from one page to the other.
  AddRows(out, "Extern / nach jeder Datei", kExternnachjederDatei);
  // Extern / nach dem Auftrag
  static const CatalogRow kExternnachdemAuftrag[] = {
      {"APN", CatalogKind::CheckBox, kJ, "Externer Programmaufruf nach dem Auftrag", "/APN"},
      {"APN2", CatalogKind::CheckBox, kJ, "Nur Ausführen wenn Dateien kopiert, bewegt oder gelöscht wurden.", "/APN2"},
      {"APW", CatalogKind::CheckBox, kJ, "Auf Programmende", "/APW"},
      {"APX", CatalogKind::CheckBox, kJ, "beenden", "/APX"},
      {"APN3", CatalogKind::CheckBox3, kJ, "Nur Ausführen [x] bei Fehler, [#] bei 0 Fehler oder [  ] Immer", "/APN3"},
      {"APAN", CatalogKind::ButtonEdit, kJ, "Parameter", ""},
      {"APLN", CatalogKind::ButtonEdit, kJ, "Protokoll", ""},
      {"APRN", CatalogKind::ButtonEdit, kJ, "Programm", ""},
      {"APZ", CatalogKind::SpinEdit, kJ, "Sek. warten und es dann", ""},
      {"OptWindows", CatalogKind::RadioGroup, kJ, "Systembefehle ausführen", ""},
  };
  // APN3 needs three states, as its caption gives each a meaning: checked for errors, grayed for
  // no errors, unchecked for every case. Its key is therefore "APN3.State", since Checked()
  // answers false for grayed and unchecked alike. The choices of OptWindows are not part of its
  // row; SetItemIndex refuses an index beyond the item list, so the radio group can take no choice
  // until its items are applied.
  AddRows(out, "Extern / nach dem Auftrag", kExternnachdemAuftrag);
}

}  // namespace kv
