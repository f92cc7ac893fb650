#include "platform/Status.h"

#include <cerrno>
#include <cstring>

namespace kv {

std::string SystemErrorText(int err) {
  switch (err) {
    case 0: return "Der Vorgang wurde erfolgreich beendet.";
    case EPERM: return "Der Vorgang ist nicht zulässig.";
    case ENOENT: return "Das System kann die angegebene Datei nicht finden.";
    case EIO: return "Ein-/Ausgabefehler.";
    case EBADF: return "Ungültiges Handle.";
    case ENOMEM: return "Nicht genügend Speicher verfügbar.";
    case EACCES: return "Zugriff verweigert.";
    case EBUSY: return "Die Ressource wird gerade verwendet.";
    case EEXIST: return "Die Datei ist bereits vorhanden.";
    case EXDEV: return "Die Datei kann nicht auf ein anderes Laufwerk verschoben werden.";
    case ENOTDIR: return "Der Verzeichnisname ist ungültig.";
    case EISDIR: return "Der Name ist ein Ordner, keine Datei.";
    case EINVAL: return "Falscher Parameter.";
    case EMFILE: return "Das System kann die Datei nicht öffnen (zu viele offene Dateien).";
    case EFBIG: return "Die Datei ist zu groß.";
    case ENOSPC: return "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden.";
    case EROFS: return "Der Datenträger ist schreibgeschützt.";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang.";
    case ENOTEMPTY: return "Das Verzeichnis ist nicht leer.";
    case ELOOP: return "Zu viele symbolische Verknüpfungen.";
    case ETIMEDOUT: return "Das Zeitlimit für den Vorgang wurde überschritten.";
    case ECONNREFUSED: return "Die Verbindung wurde abgelehnt.";
    case EHOSTUNREACH: return "Der Host ist nicht erreichbar.";
    case ENETUNREACH: return "Das Netzwerk ist nicht erreichbar.";
    case EDQUOT: return "Das Speicherkontingent ist überschritten.";
    case ESTALE: return "Die Netzwerkverbindung ist nicht mehr gültig.";
    default: break;
  }
  char buf[256];
  const char* msg = strerror_r(err, buf, sizeof buf);
  return msg ? msg : "Unbekannter Fehler.";
}

Status Status::FromErrno(int err, const std::string& context) {
  std::string t = "Systemfehler:" + std::to_string(err) + " " + SystemErrorText(err);
  if (!context.empty()) t += " : " + context;
  return Status{err == 0 ? -1 : err, t};
}

}  // namespace kv
