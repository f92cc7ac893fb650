// The items of the popup Variable: captions, the names they pass to menu_var1 and hints.
#include "jobs/window/VariableMenu.h"
#include <cstdio>

#include "foundation/Placeholders.h"
#include "jobs/options/ProgramKeywords.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

using Node = VariableMenuNode;
using Nodes = std::vector<Node>;
using W = ProgramKeyword;

// A branch of the menu: it has a caption and children, while name and hint stay empty, so a branch
// passes nothing itself. The children come by value and are moved into the node, which spares one
// more copy of the whole subtree at each level.
Node Sub(const char* caption, Nodes children) { return {caption, "", "", std::move(children)}; }
// A placeholder item: its caption shows the description and the placeholder.
Node Var(const char* description, const char* name) {
  // The name is stored bare and the percent signs go into the caption only. Var("Quellpfad",
  // "quelle") gives the caption "Quellpfad %quelle%" and the name "quelle". The spelling in the
  // tree below therefore has to be the placeholder's own, without percent signs.
  return {std::string(description) + " %" + name + "%", name, "", {}};
}
// A date or time item: its caption shows what the placeholder gives on 1 January 2001 at
// 23:59:59.999 (the start of a run at that moment too), taken from the expander itself,
// so the menu never shows a form the program does not make.
Node Dated(const char* description, const char* name) {
  // Encoded once and shared by all dated items. Day and month are single digits and the hour is
  // above 12, so a caption shows whether a form pads with zeros and counts 24 hours.
  static const TDateTime example = EncodeDateTime(2001, 1, 1, 23, 59, 59, 999);
  PlaceholderContext ctx;
  // The same moment serves as the current time and as the program start, so the items under
  // Starttermin and those under Aktuelle Zeit illustrate one and the same date and can be compared
  // with each other.
  ctx.programStart = example;
  const std::string placeholder = std::string("%") + name + "%";
  // The expander needs the placeholder with its percent signs, the node's name goes without them.
  // Dated("Jahr", "jahr") expands "%jahr%", puts the result between the angle brackets, ends the
  // caption with "%jahr%" and passes "jahr".
  return {std::string(description) + " <" + ExpandDateVars(placeholder, example, ctx) + "> " + placeholder, name, "", {}};
}
// An item whose caption is given whole.
Node Item(const char* caption, const char* name, const char* hint = "") { return {caption, name, hint, {}}; }
// An item that passes a program keyword without being a command entry (no hint).
Node Item(const char* caption, ProgramKeyword keyword) { return {caption, std::string(KeywordText(keyword)), "", {}}; }
// The only helper that sets the node's fifth field. A heading has no name and no children; it
// stands among the items of a submenu and titles the ones after it, as the three under Starttermin
// do.
Node Heading(const char* caption) { return {caption, "", "", {}, true}; }
// Environment items pass their caption.
Node Env(const char* name) { return {name, name, "", {}}; }
// Builds the submenu with the four login names of one folder kind, which differ only in the text
// x. For "Q" they are mvar_XAQU and mvar_XAQP for the two global entries and mvar_JAQU and
// mvar_JAQP for the two of the job. The name pattern is fixed here, so a folder kind that lacks
// one of the four must be written out with Mvar instead, as the Protokollordner is.
Node Login(const char* caption, const char* x) {
  const std::string c(x);
  // The joined strings are temporaries, yet c_str() may be passed on: they live until the whole
  // return expression is evaluated, and Item has built its node by then. Keeping such a pointer in
  // a variable first would leave it dangling.
  return Sub(caption, {Item("Benutzer Global", ("mvar_XA" + c + "U").c_str()), Item("Passwort Global", ("mvar_XA" + c + "P").c_str()),
                       Item("Benutzer Auftrag", ("mvar_JA" + c + "U").c_str()),
                       Item("Passwort Auftrag", ("mvar_JA" + c + "P").c_str())});
}
// Adds the prefix mvar_ both to the shown placeholder and to the name. Mvar("Port", "XMSP") gives
// the caption "Port %mvar_XMSP%" and the name "mvar_XMSP". The login items built by Login pass
// names of the same form but do not show them.
Node Mvar(const char* description, const char* control) {
  return {std::string(description) + " %mvar_" + control + "%", std::string("mvar_") + control, "", {}};
}
// A program keyword for the program edit; its hint is the keyword too.
Node Command(const char* caption, ProgramKeyword keyword) {
  // One keyword can appear in both forms: W::XFrei is a command here, with its text as name and
  // hint, and under Speicher it is a plain Item with an empty hint. Taking the text from
  // KeywordText keeps both in step with the keyword table.
  const std::string text(KeywordText(keyword));
  return {caption, text, text, {}};
}

// Makes one item for each number from `from` to `to`, both included. ("mmod", "", 2, 6) gives the
// five names mmod02 to mmod06, and ("kwmod", "so", 2, 12) the eleven names kwmod02so to kwmod12so.
// With from above to the list is empty.
Nodes ModuloItems(const char* prefix, const char* suffix, int from, int to) {
  Nodes out;
  for (int i = from; i <= to; ++i) {
    char name[32];
    // The number is padded to two digits in the name. snprintf cuts a longer text off instead of
    // writing past the buffer; the longest name made here, kwmod12so, needs 10 of the 32 bytes
    // with its end mark.
    std::snprintf(name, sizeof name, "%s%02d%s", prefix, i, suffix);
    // The caption counts without padding while the placeholder keeps it: "Modulo 2 %mmod02%".
    // Unlike the Var items, these carry their name as the hint too.
    out.push_back({std::string("Modulo ") + std::to_string(i) + " %" + name + "%", name, name, {}});
  }
  return out;
}

// Puts the whole tree together as one nested initializer, so the order of the lines is the order
// of the nodes. Elements of an initializer list are copied into their vector, and each dated item
// runs the expander, so this is work to do once; VariableMenuTree sees to that.
Nodes Build() {
  // Shared by the four formula items under Funktionen, whose names are sample calls such as
  // xm(5,3) and not placeholders.
  const char* formulaHint = "Statt Zahlen können auch Variablen %year% eingesetzt werden.";
  // Which helper an entry uses decides what its caption shows. Var, Dated and Mvar write the
  // placeholder themselves; with Item the caption is free text, so a placeholder in it, as in the
  // cnt entries, has to be kept equal to the name by hand. Names are bare except in the xPar
  // entries, which pass a whole parameter line with its placeholders in percent signs. Backslashes
  // are doubled for C++: "\\\\?\\" is the text \\?\. An entry with an empty name, like the one on
  // the Datenscript, is there only to be read.
  return {
      Sub("Programminformationen",
          {Var("Auftragsdatei", "dateiauftrag"), Var("Laufwerk der Auftragsdatei", "auftraglaufwerk"),
           Var("Ordner der Auftragsdatei", "auftragordner"), Var("Dateiname der Auftragsdatei", "auftragdateiname"),
           Var("Name der Auftragsdatei", "auftragname"), Var("Standard-Logbuchordner im Auftragsordner", "logbuch"),
           Var("Logbuchdatei", "logbuchDatei"), Var("Logbuch Datum", "logbuchdatum"),
           Var("Logbuch JahrMonat", "logbuchjahrmonat"), Var("Logbuch Jahr", "logbuchjahr"),
           Var("Standard-Mail-Protokollbetreff", "protokollbetreff"), Var("Programmordner", "progordner")}),
      Sub("Auftragsinformationen",
          {Sub("Bezeichnung", {Var("Aktueller Auftrag", "auftragaktuell")}),
           Sub("Quelle", {Var("Quellpfad", "quelle"), Var("Quelle Rechner", "qhost"), Var("Quelle Freigabe", "qshare"),
                          Var("Quelle Laufwerksname", "qlabel")}),
           Sub("Ziel", {Var("Zielpfad", "ziel"), Var("Ziel Rechner", "zhost"), Var("Ziel Freigabe", "zshare"),
                        Var("Ziel Laufwerksname", "zlabel")}),
           Sub("Version und Archiv", {Item("Version-Pfad <c:\\win oder \\\\pcn\\fgn>", "oVersion"),
                                      Item("Archiv-1-Pfad <c:\\win oder \\\\pcn\\fgn>", "oArchiv1"),
                                      Item("Archiv-2-Pfad <c:\\win oder \\\\pcn\\fgn>", "oArchiv2")})}),
      Sub("Aktuelle Datei",
          {Sub("Quelle", {Var("Quelldatei mit Pfad", "qdatei"), Var("Ordner der Quelldatei", "qdateiordner"),
                          Var("Name der Quelldatei", "qdateiname"), Var("Endung der Quelldatei", "qdateiext")}),
           Sub("Ziel", {Var("Zieldatei mit Pfad", "zdatei"), Var("Ordner der Zieldatei", "zdateiordner"),
                        Var("Name der Zieldatei", "zdateiname"), Var("Endung der Zieldatei", "zdateiext")})}),
      Sub("Protokolldateiname",
          {Var("Programmstart", "protoprogstart"), Var("Programmende", "protoprogende"),
           Var("Auftragsstart", "protoauftrstart"), Var("Auftragsdatei", "protoauftrdatei"),
           Var("Auftragsende", "protoauftrende")}),
      Sub("Datum und Uhrzeit",
          {Sub("Starttermin",
               {Heading("Globales Startdatum alle Aufträge"), Dated("Startdatum Iso", "startisodate"),
                Dated("Startdatum Ordner", "startdirdate"), Dated("Startdatum Log", "startlogdate"),
                Heading("Globales Start JahrMonat alle Aufträge"), Dated("Start JahrMonat Iso", "startisojahrmonat"),
                Dated("Start JahrMonat Ordner", "startdirjahrmonat"), Dated("Start JahrMonat Log", "startlogjahrmonat"),
                Heading("Globale Startzeit alle Aufträge"), Dated("Startzeit Iso", "startisotime"),
                Dated("Startzeit Ordner", "startdirtime"), Dated("Startzeit Log", "startlogtime")}),
           Sub("Aktuelle Zeit",
               {Dated("Zeit", "zeit"), Dated("Zeit Iso", "isotime"), Dated("Zeit Ordner", "dirtime"),
                Dated("Zeit Log", "logtime"), Dated("Stunde", "stunde"), Dated("Minute", "minute"),
                Dated("Sekunde", "sekunde"), Dated("Millisekunde", "milli")}),
           Sub("Aktuelles Datum",
               {Dated("Datum", "datum"), Dated("Datum Iso", "isodate"), Dated("Datum Ordner", "dirdate"),
                Dated("Datum Log", "logdate"), Dated("JahrMonat Iso", "isojahrmonat"),
                Dated("JahrMonat Ordner", "dirjahrmonat"), Dated("JahrMonat Log", "logjahrmonat"), Dated("Jahr", "jahr"),
                Dated("Monat", "monat"), Dated("Tag", "tag"), Dated("Monat kurz", "monatkurz"),
                Dated("Monat lang", "monatlang"), Dated("Wochentag", "wtag"), Dated("Wochentag kurz", "wtagkurz"),
                Dated("Wochentag lang", "wtaglang"), Dated("Kalenderwoche", "woche")}),
           Sub("Archivierung Datum",
               {Dated("Vorjahr", "vorjahr"), Dated("Jahr des Vormonats", "vormonatjahr"), Dated("Vormonat", "vormonat"),
                Dated("Letzter Tag des Vormonats", "vormonatltag"), Dated("Vortag", "vortag"),
                Dated("Gestern", "gestern")}),
           Sub("Datum-Stempel", {Var("Auftrag mit Datum", "auftragdatum"), Var("Bezeichnung mit Datum", "bezeichnungdatum")}),
           Sub("Zeit-Stempel", {Var("Zeitstempel", "zeitstempel"), Var("Auftrag mit Zeitstempel", "auftragstempel"),
                                Var("Bezeichnung mit Zeitstempel", "bezeichnungstempel")})}),
      Sub("Backup / Zähler / Funktionen",
          {Sub("Backup", {Var("Backup 5 Versionen", "bak5"), Var("Backup 6 Versionen", "bak6"),
                          Var("Backup 7 Versionen", "bak7")}),
           Sub("Zähler",
               {Var("Zähler Startwert", "cnt_start"), Var("Zähler Schrittweite", "cnt_plus"),
                Var("Zähler Endwert", "cnt_ende"), Item("Auftragszählerstand %cnt1% ohne Format", "cnt1"),
                Item("Auftragszählerstand %cnt2% im Format 00", "cnt2"),
                Item("Auftragszählerstand %cnt3% im Format 000", "cnt3"),
                Item("Auftragszählerstand %cnt4% im Format 0000", "cnt4"),
                Item("Auftragszählerstand %cnt8% im Format 00000000", "cnt8")}),
           Sub("Funktionen",
               {Sub("Modulo - Monat", ModuloItems("mmod", "", 2, 6)),
                Sub("Modulo - Kalenderwoche Mo=1.Wochentag", ModuloItems("kwmod", "", 2, 12)),
                Sub("Modulo - Kalenderwoche So=1.Wochentag", ModuloItems("kwmod", "so", 2, 12)),
                Item("Modulo - Funktion : xm(5,3)", "xm(5,3)", formulaHint),
                Item("Formel mit Real-Zahlergebnis : xf[5/2+3]", "xf[5/2+3]", formulaHint),
                Item("Formel mit Ganz-Zahlergebnis : xi[5*2+3]", "xi[5*2+3]", formulaHint),
                Item("Führende Nullen Funktion : lz{5,3}", "xl{5,3}", formulaHint)})}),
      Sub("Mail / Login / Info / Extern",
          {Login("Login Quellordner", "Q"), Login("Login Zielordner", "Z"), Login("Login Versionsordner", "V"),
           Login("Login Archivordner", "A"),
           Sub("Login Protokollordner", {Mvar("Benutzer", "XAPU"), Mvar("Passwort", "XAPP")}),
           Sub("Login Mailkonto", {Mvar("Benutzer", "XAMU"), Mvar("Passwort", "XAMP")}),
           Sub("Mailserver", {Mvar("Server", "XMSI"), Mvar("Port", "XMSP")}),
           Sub("Mailsender", {Mvar("Adresse", "XMVA"), Mvar("Name", "XMVN")}),
           Sub("Mailempfänger", {Mvar("An Adresse", "XMAA"), Mvar("An Name", "XMAN"), Mvar("Kopie Adresse", "XMCA"),
                                 Mvar("Kopie Name", "XMCN"), Mvar("Blindkopie Adresse", "XMBA"),
                                 Mvar("Blindkopie 2", "XMB2")}),
           Sub("Extern Info-Felder", {Var("Info 1", "xInfo1"), Var("Info 2", "xInfo2"), Var("Info 3", "xInfo3"),
                                      Var("Info 4", "xInfo4"), Var("Info 5", "xInfo5")}),
           Sub("Extern Mailanhänge", {Var("Mailanhang", "xMAD"), Var("Mailanhang 1", "xMAD1"), Var("Mailanhang 2", "xMAD2"),
                                      Var("Mailanhang 3", "xMAD3"), Var("Mailanhang 4", "xMAD4"),
                                      Var("Mailanhang 5", "xMAD5")})}),
      Sub("Windows",
          {Sub("Laufwerke und Ordner",
               {Env("WinDir"), Item("system32", "system32", "system32"), Env("AllUsersProfile"), Env("AppData"),
                Env("CommonProgramFiles"), Env("CommonProgramFiles(x86)"), Env("CommonProgramW6432"), Env("HomeDrive"),
                Env("HomePath"), Env("LocalAppData"), Env("ProgramData"), Env("ProgramFiles"), Env("ProgramFiles(x86)"),
                Env("ProgramW6432"), Env("Public"), Env("SystemDrive"), Env("Temp"), Env("SystemRoot"), Env("Tmp"),
                Env("UserProfile")}),
           Sub("System", {Env("ComputerName"), Env("WorkGroup"), Env("ComSpec"), Env("LogonSserver"), Env("OS"),
                          Env("Prompt"), Env("SessionName"), Env("UserDomain"), Env("UserName")}),
           Sub("Netzwerk", {Env("net.IP4"), Env("net_IP4"), Env("net-IP4")}),
           Sub("Prozessor", {Env("Number_of_Processors"), Env("Processor_Architecture"), Env("Processor_Identifier"),
                             Env("Processor_Level"), Env("Processor_Revision")}),
           Sub("Speicher", {Item("Freier Speicher in MB", W::XFrei)})}),
      Sub("Netware", {Env("Benutzer"), Env("User"), Env("Usr"), Env("NwUserName"), Env("NwGroupName"), Env("NwLanguage")}),
      Sub("Extra",
          {Sub("Funktionen nur in Extern",
               {Command("xRen (Dateien umbenennen, in Parameter alt neu)", W::XRen),
                Command("xSepa (SEPA-Datei in Parameter umwandeln)", W::XSepa),
                Command("xBat (Batch in Parameter ausführen)", W::XBat),
                Command("xMap (in Parameter Laufwerk und Freigabe verbinden)", W::XMap),
                Command("xFrei (freien Speicher prüfen, in Parameter MB)", W::XFrei),
                Command("xService (in Parameter stop | start | restart Servicename [opt. pcname])", W::XService),
                Command("xRep (Text in Dateien ersetzen)", W::XRep),
                Command("xDub (doppelte Zeilen entfernen)", W::XDub),
                Command("x7zip (7z.exe im Programmordner mit Parameter)", W::X7zip),
                Command("xFmpg (ffmpeg.exe im Programmordner mit Parameter)", W::XFmpg),
                Sub("Nützliche Parameter",
                    {Sub("7zip", {Item("Neues Archiv erstellen",
                                       "xPar a -bso1 -bse1 %auftragordner%\\log\\%zeitstempel%-logs.zip %logbuch%\\*.* > "
                                       "%auftragordner%\\log\\%zeitstempel%-zip.log")}),
                     Sub("ffmpeg",
                         {Item("mp4 Videos in 720p konvertieren",
                               "xPar -i \"%qdatei%\" -v warning -hide_banner -stats -vf scale=-1:720 -c:v libx264 -crf 18 "
                               "-preset fast -c:a copy \"%qdateiordner%%qdateiname%_720p%qdateiext%\""),
                          Item("FLAC oder APE in mp3-320 konvertieren",
                               "xPar -y -i \"%qdatei%\" -ab 320k -map_metadata 0 -id3v2_version 3 -write_id3v1 1 "
                               "\"%qdateiordner%%qdateiname%.mp3\"")}),
                     Sub("Umleitungen", {Item("Pipe Std + Err in text.log", "pipe", "pipe")})}),
                Command("xHtml - Internet Auftrag ausführen", W::XHtml),
                Item("Datenscript starten vor oder nach jeder Datei (Bitte den Button D im Parameterfeld verwenden)", "")}),
           Sub("Funktionen in allen Textfeldern",
               {Item("x_sl(abcde,2) - liefert die linken 2 Zeichen = ab", "x_sl(abc,2)"),
                Item("x_sr(abcde,2) liefert die rechten 2 Zeichen = de", "x_sr(abc,2)"),
                Item("x_sm(abcde,3,2) liefert 2 Zeichen ab dem 3. Zeichen = cd", "x_sm(abc,2,1)")}),
           Sub("Prefix für lange Ordner- Dateinamen", {Item("\\\\?\\", "\\\\?\\", "\\\\?\\"),
                                                        Item("\\\\?\\UNC\\", "\\\\?\\UNC\\", "\\\\?\\UNC\\")})}),
  };
}

}  // namespace

// Gives out the one tree of the process by reference. It is const and lives until the program
// ends, so callers may keep references to nodes in it, but must not count on changing one.
const std::vector<VariableMenuNode>& VariableMenuTree() {
  // Built at the first call, not at program start, so the keyword table and the date expander are
  // not used during static initialization. C++ lets one thread build it while others that call
  // meanwhile wait.
  static const std::vector<VariableMenuNode> tree = Build();
  return tree;
}

}  // namespace kv
