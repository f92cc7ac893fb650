/*
 * Answers the questions a start asks of its argument list before any job is touched: is help
 * wanted, is the version wanted, is there a dash word that belongs to no switch. The checks read
 * only the arguments they are given and keep no state. MistypedDashWord hands its finding to
 * MistypedDashWordReport as plain text, with an empty string for "nothing found". For "--help"
 * "-v" both HelpRequested and MistypedDashWord have a hit, so the caller's order decides which
 * answer the user gets. The rest is the German help, cut into sections that UsageText joins once
 * and keeps.
 */
#include "jobs/cmdline/Usage.h"

#include "foundation/SystemHelpers.h"
#include "jobs/cmdline/OptionString.h"
#include "platform/Text.h"

namespace kv {

// Looks at every position, so "/help" after a job file or after two folders counts too. Only
// "/help" is compared without regard to case; "--HELP" is not help here and ends up as a mistyped
// word in MistypedDashWord.
bool HelpRequested(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h" || a == "/?" || AnsiSameText(a, "/help")) return true;
  return false;
}

// Exact comparison with the one long form. "-v" and "--Version" do not match and are left to
// MistypedDashWord.
bool VersionRequested(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--version") return true;
  return false;
}

// The std::string on the left keeps this a concatenation even where the version comes as a plain
// character pointer, since two pointers cannot be added.
std::string VersionText() { return std::string("karveno ") + ProgramVersion() + "\n"; }

// Checks each word together with the word before it, because a dash may belong to that neighbour.
// Only the direct neighbour counts: in "/JCN=" "-5" "-6" the "-5" is a value, but "-6" follows
// "-5" and is returned.
std::string MistypedDashWord(const std::vector<std::string>& args) {
  // The first two words may be a source and a target ("/sicherung"): no switch there.
  const bool folders = args.size() >= 2 && InSourceAndTargetPlaces(args[0], args[1], {});
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The exceptions are whole words with exact case, the same dash forms that HelpRequested and
    // VersionRequested accept. A new dash form there must be added here as well, or it would be
    // refused as mistyped.
    if (a.empty() || a[0] != '-' || a == "-h" || a == "--help" || a == "--version") continue;
    // Arguments are joined without separators: "/JCN=" "-5" gives the value -5, and
    // "/XPS" "-" the switch "/XPS-" that unchecks its box.
    if (i > 0 && !args[i - 1].empty() && args[i - 1].back() == '=') continue;
    // With a source and a target in front, the words at 0 and 1 are paths even when they look like
    // switches, so a "-" behind them has no switch to belong to: for "/sicherung" "/kopien" "-" i
    // is 2, i - 1 is 1, and the "-" is returned. From i = 3 on, the word before it may be a switch
    // again. The test i > 0 has to stand before args[i - 1] is read.
    if (a == "-" && i > 0 && !(folders && i - 1 < 2) && IsSwitchArgument(args[i - 1])) continue;
    return a;
  }
  // Empty is unambiguous as "none", because a returned word begins with "-".
  return {};
}

// Expects a word found by MistypedDashWord; an empty one would give a sentence without a name.
// Both sentences say that nothing was read or created, so they hold only if the report comes
// before a job file is opened or made. The text has no line end of its own.
std::string MistypedDashWordReport(const std::string& word) {
  // Only the single dash gets this sentence; "--" goes on to the general one and is named there.
  if (word == "-")
    return "Das Argument - (Standardeingabe) wird nicht unterstützt: KARVENO liest keine Auftragsdatei von der "
           "Standardeingabe; es wurde nichts gelesen und nichts angelegt.";
  return "Unbekannter Schalter " + word +
         ": Schalter beginnen mit \"/\" (karveno --help); es wurde nichts gelesen und nichts angelegt.";
}

namespace {

// How the program is called: a job file, or a source and a target, and switches.
const char* UsageCalls() {
  // Adjacent literals join into one string, so every line needs its own "\n" or it runs into the
  // next. The pointer refers to static storage: it stays valid and is not to be freed.
  return
      "KARVENO - Kopier- und Synchronisationsaufträge aus einer Auftragsdatei (.kvc)\n"
      "\n"
      "Aufruf:\n"
      "  karveno [AUFTRAGSDATEI] [SCHALTER ...]\n"
      "  karveno QUELLE ZIEL [SCHALTER ...]\n"
      "  karveno --help | -h | /? | /help\n"
      "  karveno --version\n"
      "\n"
      "Ohne Auftragsdatei wird $XDG_DATA_HOME/karveno/karveno.kvc benutzt\n"
      "(sonst ~/.local/share/...), wenn es sie gibt, sonst eine temporäre. QUELLE und\n"
      "ZIEL beschreiben einen Auftrag in einer temporären Auftragsdatei, die beim Beenden\n"
      "gelöscht wird; QUELLE darf mit einer Dateimaske enden (/srv/daten/*.txt).\n"
      "Schalter setzen Optionen des ersten Auftrags und werden in der Auftragsdatei\n"
      "gespeichert; unbekannte Schalter und Werte, die nicht passen, werden mit einer\n"
      "Warnung übergangen. Die Umgebungsvariable karveno kann weitere Schalter\n"
      "enthalten; sie stehen vor denen der Befehlszeile. Jedes Argument ist ein Schalter\n"
      "mit seinem ganzen Wert: Kommas, Schrägstriche und Leerzeichen gehören zum Wert\n"
      "(/Z=/mnt/ziel,neu); in der Umgebungsvariable reicht ein Wert bis zum nächsten\n"
      "Schalter.\n";
}

// What a word is at the place of the source and the target, and where the folders may lie.
const char* UsagePlaces() {
  // Starts without an empty line, unlike the sections after it, and so continues the paragraph
  // that UsageCalls ends with. Backslashes are doubled for the compiler: "\\\\server\\freigabe" is
  // printed as \\server\freigabe.
  return
      "An der Stelle von QUELLE und ZIEL ist ein Wort ein Pfad, auch wenn es den Ordner\n"
      "noch nicht gibt und er nur einen Teil hat (/sicherung, /kopien); ein Schalter ist\n"
      "es dort nur, wenn es genau ein Schalter dieser Hilfe oder der Schaltertabelle ist\n"
      "(mit oder ohne =WERT, etwa /run oder /Z=/mnt/ziel). Ein einzelnes - ist kein\n"
      "Schalter und wird abgelehnt.\n"
      "QUELLE, ZIEL und die Ordner eines Auftrags dürfen auf einer Freigabe liegen\n"
      "(//server/freigabe/ordner, \\\\server\\freigabe\\ordner, smb://server/freigabe/ordner)\n"
      "oder auf einem Laufwerk von xmap (X:\\ordner oder X:\\ordner\\); ein relativer Ordner\n"
      "liegt unter dem aktuellen Ordner. Fehlt ein Zielordner auf einem Laufwerk, das nicht\n"
      "eingesteckt oder eingehängt ist (unter /media, /run/media, /mnt oder einem\n"
      "Einhängepunkt aus /etc/fstab), meldet der Lauf einen Fehler und legt nichts an.\n"
      "Mit einer Anmeldung des Auftrags (/JAQ /JAQU=BENUTZER /JAQP=PASSWORT für die\n"
      "Quelle, /JAZ... für das Ziel) hängt KARVENO die Freigabe mit mount.cifs ein; lehnt\n"
      "mount.cifs ab, steht der Grund im Protokoll und auf der Standardfehlerausgabe.\n"
      "Passwörter gehören in die Umgebungsvariable karveno, die nur der eigene Benutzer\n"
      "lesen kann: karveno=\"/JAQP=$PASSWORT\" karveno AUFTRAG.kvc /JAQ /JAQU=anna /run\n"
      "Ein Passwort auf der Befehlszeile können andere Benutzer sehen, solange das\n"
      "Programm startet; danach zeigt ps es als ***.\n";
}

// The switches that run the jobs or start the program so.
const char* UsageRunSwitches() {
  // The descriptions are aligned with spaces, and continuation lines are indented by 13 to meet
  // the same column. "/log=ORDNER" is one character too long for it and pushes its text one place
  // to the right.
  return
      "\n"
      "Ablaufschalter:\n"
      "  /run       alle aktiven Aufträge ausführen, danach beenden\n"
      "  /start     alle aktiven Aufträge einmal ausführen; das Programm bleibt offen\n"
      "  /stop      mit einem Lauf: danach beenden; allein: sofort beenden\n"
      "  /time      Automatik starten; mit /start oder /run zusätzlich ein Lauf sofort\n"
      "  /down      wie /run mit Extern-, HTML-Download- und Protokolloptionen\n"
      "  /mailing   der Lauf ist ein Serienmail-Lauf\n"
      "  /halt      alle anderen laufenden Kopien beenden, dann diese\n"
      "  /check     nichts tun, wenn eine andere mit /check gestartete Kopie dieselbe\n"
      "             Auftragsdatei benutzt\n"
      "  /nocheck   Auftragsdateien über 102.400.000 Byte öffnen\n"
      "  /tray      im Infobereich starten\n"
      "  /CLEAR     die Optionen des Auftrags zurücksetzen\n"
      "  /INI=DATEI die Auftragsdatei\n"
      "  /log=ORDNER Ordner der Programm-Logs\n";
}

// The switches that set a whole job at once.
const char* UsagePresets() {
  // The advice to use two calls rests on the order in which switches are applied, the login
  // switches before the preset. If that order changes in the switch table, this paragraph has to
  // change with it.
  return
      "\n"
      "Voreinstellungen: /kx alle Ordner und Unterordner sichern, /ks dasselbe und in der\n"
      "Quelle fehlende Dateien im Ziel löschen; /k und /ka dasselbe nur für den\n"
      "angegebenen Ordner. Quelle, Ziel und Maske: /Q=ORDNER /Z=ORDNER /F=MASKE.\n"
      "Eine Voreinstellung wird nach den Anmeldeschaltern (/JA...) angewendet und nimmt\n"
      "deren Häkchen wieder weg (Benutzer und Passwort bleiben stehen): wer beides\n"
      "braucht, gibt die Anmeldung in einem zweiten Aufruf mit derselben Auftragsdatei.\n";
}

// What a run without a window needs, and what it leaves behind.
const char* UsageRuns() {
  // The list is narrower than the one in UsageRunSwitches: "/check", "/nocheck", "/tray",
  // "/CLEAR", "/INI=" and "/log=" are not in it, so by this text none of them alone is enough for
  // a start without a display.
  return
      "\n"
      "Mit /run, /start, /stop, /time, /down, /mailing oder /halt wird keine Auftragsdatei\n"
      "angelegt: eine genannte Auftragsdatei, die es nicht gibt, ist ein Fehler (eine neue\n"
      "Auftragsdatei ist eine leere Datei: touch neu.kvc). Ohne Bildschirm (DISPLAY und\n"
      "WAYLAND_DISPLAY leer) startet das Programm nur mit einem dieser Schalter.\n"
      "Am Ende eines Laufs steht auf der Standardausgabe eine Zeile mit den Zahlen der\n"
      "kopierten, übersprungenen und gelöschten Dateien, der Fehler und dem Protokoll.\n"
      "Protokolle einer temporären Auftragsdatei liegen unter $XDG_STATE_HOME/karveno\n"
      "(sonst ~/.local/state/karveno).\n";
}

// Calls as they are typed.
const char* UsageExamples() {
  return
      "\n"
      "Beispiele:\n"
      "  karveno ~/karveno.kvc /time\n"
      "      Automatik mit einer gespeicherten Auftragsdatei\n"
      "  karveno ~/karveno.kvc /run\n"
      "      die gespeicherten Aufträge ausführen und beenden\n"
      "  karveno ~/karveno.kvc /Q=/srv/daten/ /Z=/mnt/sicherung/ /run\n"
      "      dasselbe mit Quelle und Ziel des ersten Auftrags ersetzt\n"
      "  karveno /srv/daten /mnt/sicherung /kx /run\n"
      "      alle Ordner und Unterordner sichern, ohne zu löschen\n"
      "  karveno /srv/daten /mnt/sicherung /ks /run\n"
      "      dasselbe und im Ziel löschen, was in der Quelle fehlt\n"
      "  karveno /srv/daten /mnt/sicherung /k /run   (/ka mit Löschen)\n"
      "      nur den angegebenen Ordner sichern\n";
}

// The exit codes.
const char* UsageExitCodes() {
  // These numbers are text only and nothing here ties them to the values the program returns, so a
  // changed exit status must be changed here too. Status 7 describes the words that
  // MistypedDashWord looks for.
  return
      "\n"
      "Rückgabewerte:\n"
      "  0  in Ordnung\n"
      "  1  die Auftragsdatei wurde nicht gefunden oder kann nicht angelegt werden, oder\n"
      "     das Programm wurde bei einem Start- oder Parameterfehler beendet\n"
      "  2  die Datei ist keine Auftragsdatei; sie blieb unverändert, benutzt wurde eine\n"
      "     temporäre Auftragsdatei\n"
      "  3  /check: eine andere Kopie benutzt die Auftragsdatei\n"
      "  4  ein Lauf hat Fehler gezählt, oder seine Protokoll-Mail ging nicht hinaus\n"
      "  5  ein Lauf wurde angehalten oder unterbrochen (Anhalten, /halt, Strg+C, SIGTERM)\n"
      "  6  kein Bildschirm, und es wurde nichts verlangt, was ohne Fenster läuft, oder\n"
      "     die Automatik ohne Fenster hat nichts, worauf sie warten kann (kein aktiver\n"
      "     Auftrag mit Zeitsteuerung oder Ordnermonitor)\n"
      "  7  ein Argument beginnt mit \"-\" und ist kein Schalter dieses Programms\n";
}

}  // namespace

// The text is put together on the first call and kept until the program ends, so callers may hold
// the reference. The order of the operands is the order on the screen; UsagePlaces must stay
// directly behind UsageCalls, as no empty line separates them. The first section is wrapped in
// std::string because the sections are character pointers, which + cannot join.
const std::string& UsageText() {
  // The same text makes the man page: its sections follow one another unchanged.
  static const std::string text = std::string(UsageCalls()) + UsagePlaces() + UsageRunSwitches() + UsagePresets() +
                                  UsageRuns() + UsageExamples() + UsageExitCodes();
  return text;
}

}  // namespace kv
