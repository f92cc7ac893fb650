/*
 * Checks the German texts for system error codes at three levels: the cause, the hint on what to
 * do, and the status text that joins both with the code and an optional path. The expected numbers
 * are Linux errno values.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/Status.h"

namespace kv {
namespace {

struct TextCase {
  const char* name;
  int code;
  std::string cause;  // what failed
  std::string hint;   // the beginning of what to do; empty: nothing to add
};

TEST(SystemErrorTextTest, SaysWhatFailedAndWhatToDoInGerman) {
  const TextCase cases[] = {
      {"missing folder", ENOENT, "Das System kann die angegebene Datei nicht finden.", "Prüfen Sie, ob Datei und Ordner"},
      {"no permission", EACCES, "Zugriff verweigert.", "Prüfen Sie die Rechte des Benutzers"},
      {"full disk", ENOSPC, "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden.", "Geben Sie Platz"},
      {"quota", EDQUOT, "Das Speicherkontingent ist überschritten.", "Geben Sie Platz frei"},
      {"path too long", ENAMETOOLONG, "Der Dateiname ist zu lang.", "Kürzen Sie den Namen oder den Pfad"},
      {"read-only disk", EROFS, "Der Datenträger ist schreibgeschützt.", "Hängen Sie ihn beschreibbar ein"},
      {"a file in the path", ENOTDIR, "Der Verzeichnisname ist ungültig.", "Ein Teil des Pfades ist eine Datei"},
      {"nothing to add", EEXIST, "Die Datei ist bereits vorhanden.", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(SystemErrorCause(c.code), c.cause) << c.name;
    // Only the beginning of the hint is compared. An empty expectation matches every hint, so for
    // EEXIST it is the next check that proves there is none: the full text must equal the cause
    // alone.
    EXPECT_EQ(SystemErrorHint(c.code).rfind(c.hint, 0), 0u) << c.name;
    EXPECT_EQ(SystemErrorText(c.code), c.hint.empty() ? c.cause : c.cause + " " + SystemErrorHint(c.code)) << c.name;
  }
}

// The path stands between cause and hint, set off from the hint by an en dash (the three escaped
// bytes). EEXIST has no hint, so its text ends with the path; without a path, cause and hint
// follow each other directly.
TEST(SystemErrorTextTest, TheStatusNamesTheCodeThePathAndThenWhatToDo) {
  EXPECT_EQ(Status::FromErrno(EACCES, "/srv/ziel").text,
            "Systemfehler:13 Zugriff verweigert. : /srv/ziel \xE2\x80\x93 " + SystemErrorHint(EACCES));
  EXPECT_EQ(Status::FromErrno(EEXIST, "/srv/ziel").text, "Systemfehler:17 Die Datei ist bereits vorhanden. : /srv/ziel");
  EXPECT_EQ(Status::FromErrno(ENOSPC).text, "Systemfehler:28 " + SystemErrorText(ENOSPC));
}

TEST(SystemErrorTextTest, ACodeWithoutAGermanTextIsMarkedAsUnknown) {
  // EBADE ("Invalid exchange") has no German text of its own.
  EXPECT_EQ(SystemErrorText(EBADE).rfind("Unbekannter Systemfehler (", 0), 0u) << SystemErrorText(EBADE);
}

}  // namespace
}  // namespace kv
