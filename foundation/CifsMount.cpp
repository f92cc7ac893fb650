#include "foundation/CifsMount.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "foundation/MountRefusal.h"
#include "foundation/ProcessRun.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/UniqueDir.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

// How long mount.cifs may take before it counts as hung.
constexpr long long kMountSeconds = 60;

bool IsSetuidRoot(const std::string& tool) {
  struct stat st {};
  return ::stat(tool.c_str(), &st) == 0 && st.st_uid == 0 && (st.st_mode & S_ISUID) != 0;
}

// A pipe whose read end holds the password and nothing else: the writing end is closed
// before mount.cifs starts, so it reads the password and then the end of the input.
Result<UniqueFd> PasswordPipe(const std::string& password) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Status::FromErrno(errno, "pipe");
  UniqueFd reader(fds[0]);
  UniqueFd writer(fds[1]);
  // An empty pipe takes far more than any password; it must never block here.
  (void)::fcntl(writer.Get(), F_SETFL, O_NONBLOCK);
  std::size_t done = 0;
  while (done < password.size()) {
    const ssize_t n = ::write(writer.Get(), password.data() + done, password.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Status::Error(E2BIG, "das Kennwort ist zu lang für mount.cifs");
    done += static_cast<std::size_t>(n);
  }
  if (writer.Close() != 0) return Status::FromErrno(errno, "pipe");
  return reader;
}

}  // namespace

Status MountCifs(const std::string& source, const std::string& mountPoint, const std::string& user,
                 const std::string& password, const std::function<bool()>& halted) {
  const std::string tool = FindOnPath("mount.cifs");
  if (tool.empty()) return Status::Error(ENOENT, MountToolMissingText());
  // mount.cifs splits its options at commas and reads "name%password" from USER.
  const bool inOptions = user.find(',') == std::string::npos;
  const bool inUser = user.find('%') == std::string::npos;
  if (!user.empty() && !inOptions && !inUser)
    return Status::Error(EINVAL, "ein Benutzername mit Komma und \"%\" kann mount.cifs nicht übergeben werden");
  // A halt that came before the mount leaves it undone.
  if (halted && halted()) return Status::Error(ECANCELED, "Anmeldung beim Anhalten nicht mehr versucht");
  Result<UniqueFd> pipe = PasswordPipe(password);
  if (!pipe.ok()) return pipe.status();

  std::string options = "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid());
  if (!user.empty() && inOptions) options += ",username=" + user;
  ProcessLine line{tool, {source, mountPoint, "-o", options}, {{"PASSWD_FD", "0"}}};
  if (!user.empty() && inUser) line.env.emplace_back("USER", user);
  if (!user.empty() && !inUser) line.envRemoved.push_back("USER");
  // Either would be read before the pipe.
  line.envRemoved.push_back("PASSWD");
  line.envRemoved.push_back("PASSWD_FILE");
  line.stdinFd = pipe->Get();
  // Its lines are read here, not passed on: the refusal says in German why.
  ExitInfo exit;
  Result<std::string> out = RunCapture(line, kMountSeconds, &exit, halted, Captured::OutputAndErrors);
  pipe->Reset();
  if (!out.ok()) {
    if (out.status().code == ECANCELED)
      return Status::Error(ECANCELED, "mount.cifs wurde beim Anhalten beendet");
    if (out.status().code == ETIMEDOUT)
      return Status::Error(ETIMEDOUT, "Freigabe " + source + " ist nicht erreichbar: mount.cifs hat nach " +
                                          std::to_string(kMountSeconds) + " Sekunden nicht geantwortet");
    return out.status();
  }
  if (exit.Success()) return {};
  const MountRefusal refusal = ReadMountRefusal(*out, exit, {source, mountPoint, IsSetuidRoot(tool)});
  return Status::Error(refusal.code, refusal.reason);
}

void RemoveLeftCredentialFiles() {
  std::vector<std::string> folders;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') folders.push_back(JoinPath(r, "karveno"));
  folders.push_back(JoinPath(TempDir(), "karveno-" + std::to_string(::getuid())));
  for (const std::string& folder : folders) {
    const UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dirFd) continue;
    struct stat ds {};
    if (::fstat(dirFd.Get(), &ds) != 0 || ds.st_uid != ::getuid()) continue;  // not our private folder
    UniqueFd listFd(::dup(dirFd.Get()));
    if (!listFd) continue;
    const UniqueDir list(::fdopendir(listFd.Get()));
    if (!list) continue;
    (void)listFd.Release();  // the DIR owns it now
    static constexpr std::string_view kPrefix = "cred-";
    while (const dirent* e = ::readdir(list.get())) {
      const std::string_view name = e->d_name;
      // mkstemp's names: the prefix and six characters.
      if (name.size() != kPrefix.size() + 6 || name.substr(0, kPrefix.size()) != kPrefix) continue;
      struct stat st {};
      if (::fstatat(dirFd.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
      (void)::unlinkat(dirFd.Get(), e->d_name, 0);  // a file that went meanwhile is gone anyway
    }
  }
}

}  // namespace kv
