// Why mount.cifs refused, in German, from the lines it writes as cifs-utils writes them.
#include "foundation/MountRefusal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace kv {
namespace {

const char* const kManual =
    "Refer to the mount.cifs(8) manual page (e.g. man mount.cifs) and kernel log messages (dmesg)\n";

ExitInfo Status32() {
  ExitInfo e;
  e.code = 32;
  return e;
}

TEST(MountRefusal, SaysWhyInGerman) {
  struct Row {
    const char* name;
    std::string output;
    ExitInfo exit;
    int code;
    const char* says;
  };
  ExitInfo usage;
  usage.code = 1;
  ExitInfo killed;
  killed.signaled = true;
  killed.signal = 9;
  const Row rows[] = {
      {"wrong password", std::string("mount error(13): Permission denied\n") + kManual, Status32(), EACCES,
       "Zugriff verweigert: Benutzername oder Kennwort stimmt nicht"},
      {"no such share", std::string("mount error(2): No such file or directory\n") + kManual, Status32(), ENOENT,
       "der Server kennt diese Freigabe nicht"},
      {"host down", std::string("mount error(112): Host is down\n") + kManual, Status32(), EHOSTDOWN,
       "der Server ist nicht erreichbar"},
      {"nothing listens", "mount error(111): could not connect to 10.0.0.9Unable to find suitable address.\n",
       Status32(), ECONNREFUSED, "der Server ist nicht erreichbar"},
      {"a name nobody knows", "mount error: could not resolve address for nas: Name or service not known\n",
       Status32(), EHOSTUNREACH, "der Server ist nicht erreichbar"},
      {"a user who may not mount", "mount.cifs: permission denied: no match for /home/a/x found in /etc/fstab\n",
       usage, EPERM, "Einhängen ist diesem Benutzer nicht erlaubt"},
      {"the kernel refuses the mount", std::string("mount error(1): Operation not permitted\n") + kManual,
       Status32(), EPERM, "Einhängen ist diesem Benutzer nicht erlaubt"},
      {"another kernel error", std::string("mount error(22): Invalid argument\n") + kManual, Status32(), EINVAL,
       "Einhängen fehlgeschlagen: Falscher Parameter. (mount.cifs: mount error(22): Invalid argument)"},
      {"not a word", "", Status32(), EIO, "mount.cifs endete mit Status 32"},
      {"killed", "", killed, EIO, "mount.cifs endete mit Signal 9"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const MountRefusal m = ReadMountRefusal(r.output, r.exit);
    EXPECT_EQ(m.code, r.code);
    EXPECT_NE(m.reason.find(r.says), std::string::npos) << m.reason;
    // The pointer to the manual page is no reason.
    EXPECT_EQ(m.reason.find("Refer to"), std::string::npos) << m.reason;
  }
}

}  // namespace
}  // namespace kv
