/*
 * Turns errno values into German messages for the user and packs them into a Status. A constant
 * table pairs each code it knows with a cause and a hint, and the cause and hint functions look
 * their code up there, so no lock is needed. For a code outside the table the cause falls back to
 * the C library's wording and the hint stays empty. SystemErrorText joins cause and hint, while
 * Status::FromErrno also puts in the number and the caller's context.
 */
#include "platform/Status.h"

#include <cerrno>
#include <cstring>

namespace kv {

namespace {

// One row of the table. Both pointers refer to string literals, which live as long as the program,
// so they can be handed on without copying. Each cause and each non-empty hint is a whole sentence
// with its own full stop and no blank at either end, because the functions below join them with
// nothing but a separator.
struct ErrorText {
  int code;
  const char* text;  // what failed
  const char* hint;  // what to do, where it is clear; may be empty
};

// The system's errors in German, each with what the user can do about it.
constexpr ErrorText kErrorTexts[] = {
    {0, "Der Vorgang wurde erfolgreich beendet.", ""},
    {EPERM, "Der Vorgang ist nicht zulässig.",
     "Prüfen Sie Eigentümer und Rechte der Datei; eine unveränderliche Datei (chattr +i) lässt sich nicht ändern."},
    {ENOENT, "Das System kann die angegebene Datei nicht finden.",
     "Prüfen Sie, ob Datei und Ordner vorhanden sind und das Laufwerk oder die Freigabe eingehängt ist."},
    {EINTR, "Der Vorgang wurde unterbrochen.", "Starten Sie ihn erneut."},
    {EIO, "Ein-/Ausgabefehler.", "Der Datenträger oder die Verbindung zu ihm ist gestört; prüfen Sie ihn (dmesg)."},
    {ENXIO, "Das Gerät oder die Adresse ist nicht vorhanden.", "Prüfen Sie, ob das Gerät angeschlossen ist."},
    {E2BIG, "Die Argumentliste ist zu lang.", "Kürzen Sie die Parameter des Programms."},
    {ENOEXEC, "Die Datei ist kein ausführbares Programm.", "Prüfen Sie den Programmnamen."},
    {EBADF, "Ungültiges Handle.", ""},
    {ECHILD, "Es gibt keinen untergeordneten Prozess.", ""},
    {EAGAIN, "Die Ressource ist vorübergehend nicht verfügbar.", "Versuchen Sie es später erneut."},
    {ENOMEM, "Nicht genügend Speicher verfügbar.", "Beenden Sie andere Programme oder verkleinern Sie die Aufgabe."},
    {EACCES, "Zugriff verweigert.", "Prüfen Sie die Rechte des Benutzers an der Datei und ihrem Ordner (ls -l)."},
    {EFAULT, "Ungültige Adresse.", ""},
    {EBUSY, "Die Ressource wird gerade verwendet.", "Beenden Sie das Programm, das sie benutzt, und versuchen Sie es erneut."},
    {EEXIST, "Die Datei ist bereits vorhanden.", ""},
    {EXDEV, "Die Datei kann nicht auf ein anderes Laufwerk verschoben werden.", ""},
    {ENODEV, "Das Gerät ist nicht vorhanden.", "Prüfen Sie, ob das Gerät angeschlossen und eingehängt ist."},
    {ENOTDIR, "Der Verzeichnisname ist ungültig.", "Ein Teil des Pfades ist eine Datei, kein Ordner; prüfen Sie den Pfad."},
    {EISDIR, "Der Name ist ein Ordner, keine Datei.", "Prüfen Sie den Pfad."},
    {EINVAL, "Falscher Parameter.", ""},
    {ENFILE, "Das System hat zu viele Dateien geöffnet.", "Versuchen Sie es später erneut."},
    {EMFILE, "Das System kann die Datei nicht öffnen (zu viele offene Dateien).",
     "Erhöhen Sie die Grenze der offenen Dateien (ulimit -n)."},
    {ENOTTY, "Das Gerät unterstützt diesen Vorgang nicht.", ""},
    {ETXTBSY, "Die Datei wird gerade ausgeführt und kann nicht geschrieben werden.", "Beenden Sie das Programm."},
    {EFBIG, "Die Datei ist zu groß.", "Das Dateisystem des Ziels nimmt so große Dateien nicht auf (FAT32: unter 4 GB)."},
    {ENOSPC, "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden.",
     "Geben Sie Platz auf dem Ziel frei oder wählen Sie ein anderes Ziel."},
    {ESPIPE, "Ungültige Positionierung.", ""},
    {EROFS, "Der Datenträger ist schreibgeschützt.", "Hängen Sie ihn beschreibbar ein oder wählen Sie ein anderes Ziel."},
    {EMLINK, "Zu viele Verknüpfungen.", ""},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen.", ""},
    {ERANGE, "Das Ergebnis ist zu groß.", ""},
    {EDEADLK, "Eine Verklemmung wurde vermieden.", "Versuchen Sie es erneut."},
    {ENAMETOOLONG, "Der Dateiname ist zu lang.",
     "Kürzen Sie den Namen oder den Pfad (höchstens 255 Byte je Name und 4096 Byte je Pfad)."},
    {ENOLCK, "Es sind keine Sperren verfügbar.", ""},
    {ENOSYS, "Der Vorgang wird vom System nicht unterstützt.", ""},
    {ENOTEMPTY, "Das Verzeichnis ist nicht leer.", ""},
    {ELOOP, "Zu viele symbolische Verknüpfungen.", "Prüfen Sie die symbolischen Verknüpfungen im Pfad auf einen Kreis."},
    {ENODATA, "Es sind keine Daten vorhanden.", ""},
    {EOVERFLOW, "Der Wert ist für den Datentyp zu groß.", ""},
    {EILSEQ, "Ungültige Zeichenfolge.", "Der Name enthält Zeichen, die das Dateisystem nicht speichern kann."},
    {ENOTSOCK, "Das Handle ist kein Socket.", ""},
    {EOPNOTSUPP, "Der Vorgang wird vom Dateisystem oder Gerät nicht unterstützt.", ""},
    {EADDRINUSE, "Die Adresse wird bereits verwendet.", ""},
    {EADDRNOTAVAIL, "Die Adresse ist nicht verfügbar.", ""},
    {ENETDOWN, "Das Netzwerk ist ausgefallen.", "Prüfen Sie die Netzwerkverbindung."},
    {ENETUNREACH, "Das Netzwerk ist nicht erreichbar.", "Prüfen Sie die Netzwerkverbindung."},
    {ECONNABORTED, "Die Verbindung wurde abgebrochen.", "Versuchen Sie es erneut."},
    {ECONNRESET, "Die Verbindung wurde von der Gegenseite zurückgesetzt.", "Versuchen Sie es erneut."},
    {ENOBUFS, "Es ist kein Pufferspeicher verfügbar.", ""},
    {ENOTCONN, "Es besteht keine Verbindung.", "Prüfen Sie die Netzwerkverbindung."},
    {ETIMEDOUT, "Das Zeitlimit für den Vorgang wurde überschritten.",
     "Prüfen Sie die Netzwerkverbindung und ob die Gegenstelle erreichbar ist."},
    {ECONNREFUSED, "Die Verbindung wurde abgelehnt.", "Prüfen Sie Adresse und Port und ob der Dienst läuft."},
    {EHOSTDOWN, "Der Host ist ausgeschaltet.", "Prüfen Sie, ob der Rechner läuft."},
    {EHOSTUNREACH, "Der Host ist nicht erreichbar.", "Prüfen Sie den Rechnernamen und die Netzwerkverbindung."},
    {EALREADY, "Der Vorgang läuft bereits.", ""},
    {EINPROGRESS, "Der Vorgang ist im Gange.", ""},
    {ESTALE, "Die Netzwerkverbindung ist nicht mehr gültig.", "Hängen Sie die Freigabe neu ein."},
    {EDQUOT, "Das Speicherkontingent ist überschritten.", "Geben Sie Platz frei oder lassen Sie das Kontingent erhöhen."},
    {ENOMEDIUM, "Es ist kein Datenträger eingelegt.", "Legen Sie den Datenträger ein."},
    {ECANCELED, "Der Vorgang wurde abgebrochen.", ""},
    {EKEYEXPIRED, "Der Schlüssel ist abgelaufen.", ""},
    {EREMOTEIO, "Ein-/Ausgabefehler auf dem entfernten Rechner.", "Prüfen Sie die Freigabe und den Rechner."},
};

// Searches from the top and returns the first match, so a second row for the same number would
// never be reached. Names that share a value on Linux, such as EAGAIN and EWOULDBLOCK, therefore
// need only one row. The result points into the static table and stays valid; it is null for a
// code without a row, which callers must check.
const ErrorText* Find(int err) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == err) return &e;
  return nullptr;
}

}  // namespace

// Code 0 has a row of its own, so it gives the success sentence and not the fallback for unknown
// codes.
std::string SystemErrorCause(int err) {
  if (const ErrorText* e = Find(err)) return e->text;
  // A code without a German text: the system's own words, marked as such.
  char buf[256];
  // This is the GNU form of strerror_r, which returns the text and may leave buf untouched when it
  // can point to a fixed string. Only the returned pointer may be used, and it must be copied
  // before buf goes out of scope.
  const char* msg = strerror_r(err, buf, sizeof buf);
  return std::string("Unbekannter Systemfehler") + (msg ? std::string(" (") + msg + ")" : std::string()) + ".";
}

// An empty result has two causes that the caller cannot tell apart: the code has no row, or its
// row has no advice.
std::string SystemErrorHint(int err) {
  const ErrorText* e = Find(err);
  return e ? e->hint : "";
}

std::string SystemErrorText(int err) {
  const std::string hint = SystemErrorHint(err);
  // The blank is added only together with a hint, so the text never ends in one: EBADF gives
  // "Ungültiges Handle.", EINTR gives "Der Vorgang wurde unterbrochen. Starten Sie ihn erneut."
  return SystemErrorCause(err) + (hint.empty() ? "" : " " + hint);
}

// Takes the code by value, so a library call made while the text is built cannot change what is
// reported. For EACCES (13 on Linux) and the context "/pfad" the text starts "Systemfehler:13
// Zugriff verweigert. : /pfad", followed by a dash and the hint.
Status Status::FromErrno(int err, const std::string& context) {
  // What failed, on what, then what to do.
  std::string t = "Systemfehler:" + std::to_string(err) + " " + SystemErrorCause(err);
  if (!context.empty()) t += " : " + context;
  // After a context the hint is set off by a dash, written as its UTF-8 bytes, so that it does not
  // read as part of a path; straight after the cause, which ends in a full stop, a blank is
  // enough.
  if (const std::string hint = SystemErrorHint(err); !hint.empty()) t += (context.empty() ? " " : " \xE2\x80\x93 ") + hint;
  // Code 0 would make ok() true, so it becomes -1 and the result counts as a failure even when
  // errno was not set. The text still shows the 0.
  return Status{err == 0 ? -1 : err, t};
}

}  // namespace kv
