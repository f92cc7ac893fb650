// Why mount.cifs refused, in German, from the lines it writes as cifs-utils writes them.
#include "foundation/MountRefusal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

namespace kv {
namespace {

// The rows for numbered kernel errors mostly append this trailer, as the tool prints it after its
// message. It gives the later check for "Refer to" something to catch: a reason that copied the
// output whole would fail there.
const char* const kManual =
    "Refer to the mount.cifs(8) manual page (e.g. man mount.cifs) and kernel log messages (dmesg)\n";

// An exit with status 32 and no signal. It accompanies the rows where the mount itself failed; the
// two rows where the tool gave up earlier use status 1 instead.
ExitInfo Status32() {
  ExitInfo e;
  e.code = 32;
  return e;
}

// Each row hands the tool's output, its exit and the setuid flag to ReadMountRefusal and pins the
// errno, the kind and a part of the German sentence. The sentence is searched for as a substring,
// so a row can name just the words that set its case apart.
TEST(MountRefusal, SaysWhatRefusedInGerman) {
  struct Row {
    const char* name;
    std::string output;
    ExitInfo exit;
    bool setuid;
    int code;
    RefusalKind kind;
    std::string says;
  };
  ExitInfo usage;
  usage.code = 1;
  // A killed tool leaves no exit status to report, so the sentence must name the signal instead.
  // The row has no output either, and its code falls back to EIO.
  ExitInfo killed;
  killed.signaled = true;
  killed.signal = 9;
  // The expected fstab line names the account running the test, because the advice is built for
  // the current user. Fixed ids would pass for one account only.
  const std::string ids = "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid());
  // Blanks separate the fields of an fstab line, so the blank in the mount point "/home/a/mnt x"
  // has to appear as \040. The doubled backslash here yields a single one in the text.
  const std::string fstab = "\"//nas/daten /home/a/mnt\\040x cifs noauto,user," + ids + " 0 0\"";
  // The number in brackets becomes the code: "mount error(13)" gives EACCES. Without a number the
  // wording decides, as in "could not resolve address", which gives EHOSTUNREACH. The two rows
  // with "mount error(1)" have the same output and differ in the setuid flag alone, which must
  // change the explanation.
  const Row rows[] = {
      {"wrong password", std::string("mount error(13): Permission denied\n") + kManual, Status32(), false, EACCES,
       RefusalKind::LoginRefused, "Zugriff verweigert: Benutzername oder Kennwort stimmt nicht"},
      {"an expired key", "mount error(127): Key has expired\n", Status32(), false, EKEYEXPIRED,
       RefusalKind::LoginRefused, "Zugriff verweigert"},
      {"no such share", std::string("mount error(2): No such file or directory\n") + kManual, Status32(), false,
       ENOENT, RefusalKind::NoShare, "der Server nas kennt die Freigabe //nas/daten nicht"},
      {"host down", std::string("mount error(112): Host is down\n") + kManual, Status32(), false, EHOSTDOWN,
       RefusalKind::ServerAway, "Freigabe //nas/daten ist nicht erreichbar: der Server nas antwortet nicht"},
      {"nothing listens", "mount error(111): could not connect to 10.0.0.9Unable to find suitable address.\n",
       Status32(), false, ECONNREFUSED, RefusalKind::ServerAway, "ist nicht erreichbar"},
      {"a name nobody knows", "mount error: could not resolve address for nas: Name or service not known\n",
       Status32(), false, EHOSTUNREACH, RefusalKind::ServerAway, "ist nicht erreichbar"},
      {"a setuid tool without the fstab line",
       "mount.cifs: permission denied: no match for /home/a/mnt x found in /etc/fstab\n", usage, false, EPERM,
       RefusalKind::MountForbidden,
       "mount.cifs ist setuid installiert, aber /etc/fstab hat keine Zeile, die diesem Benutzer die Freigabe "
       "erlaubt; n\xC3\xB6tig ist die Zeile " + fstab},
      {"the kernel refuses a setuid tool's mount", std::string("mount error(1): Operation not permitted\n") + kManual,
       Status32(), true, EPERM, RefusalKind::MountForbidden, "mount.cifs ist setuid installiert"},
      {"only root may mount", std::string("mount error(1): Operation not permitted\n") + kManual, Status32(), false,
       EPERM, RefusalKind::MountForbidden,
       "nur root darf Freigaben einh\xC3\xA4ngen; ein Benutzer braucht mount.cifs setuid installiert und in "
       "/etc/fstab die Zeile " + fstab},
      {"a tool not installed setuid", "This program is not installed setuid root -  \"user\" CIFS mounts not supported.\n",
       usage, false, EPERM, RefusalKind::MountForbidden, "nur root darf Freigaben einh\xC3\xA4ngen"},
      {"another kernel error", std::string("mount error(22): Invalid argument\n") + kManual, Status32(), false, EINVAL,
       RefusalKind::Other, "Einh\xC3\xA4ngen fehlgeschlagen: Falscher Parameter. (mount.cifs: mount error(22): Invalid argument)"},
      {"a kernel without cifs",
       std::string("mount error: cifs filesystem not supported by the system\nmount error(19): No such device\n") +
           kManual,
       Status32(), false, ENODEV, RefusalKind::Other,
       "das System kann keine Freigaben einh\xC3\xA4ngen: der Kernel kennt das Dateisystem cifs nicht"},
      {"not a word", "", Status32(), false, EIO, RefusalKind::Other, "mount.cifs endete mit Status 32"},
      {"killed", "", killed, false, EIO, RefusalKind::Other, "mount.cifs endete mit Signal 9"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The mount point is passed with its plain blank; escaping it for fstab is up to the code
    // under test.
    const MountRefusal m = ReadMountRefusal(r.output, r.exit, {"//nas/daten", "/home/a/mnt x", r.setuid});
    EXPECT_EQ(m.code, r.code);
    EXPECT_EQ(m.kind, r.kind);
    EXPECT_NE(m.reason.find(r.says), std::string::npos) << m.reason;
    // The pointer to the manual page is no reason, and only an unanswered server is unreachable.
    EXPECT_EQ(m.reason.find("Refer to"), std::string::npos) << m.reason;
    // Comparing two booleans checks both directions: a ServerAway row must contain the phrase, and
    // a row of another kind must not.
    EXPECT_EQ(m.reason.find("nicht erreichbar") != std::string::npos, r.kind == RefusalKind::ServerAway) << m.reason;
  }
}

// EPERM belongs to the second list although it is also a permission error: it says that this user
// may not mount, which another password cannot change.
TEST(MountRefusal, OnlyARefusedLoginIsWorthAnotherLogin) {
  for (int code : {EACCES, EKEYREJECTED, EKEYEXPIRED}) EXPECT_TRUE(IsLoginRefusal(code)) << code;
  for (int code : {0, EPERM, ENOENT, EHOSTDOWN, ECANCELED, EIO}) EXPECT_FALSE(IsLoginRefusal(code)) << code;
}

TEST(MountRefusal, AMissingToolNamesItsPackage) {
  EXPECT_EQ(MountToolMissingText(), "mount.cifs ist nicht installiert (Paket cifs-utils)");
  EXPECT_EQ(ToolMissingText("7z", "p7zip-full"), "7z ist nicht installiert (Paket p7zip-full)");
}

}  // namespace
}  // namespace kv
