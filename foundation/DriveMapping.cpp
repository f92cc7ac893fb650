/*
 * Keeps drive letters as symbolic links in one link folder. A letter points either straight to an
 * ordinary folder or to an entry below ".mnt", and that link text alone tells a substituted folder
 * from a mapped share. Mapping mounts the share, or links to a mount that is already there, and
 * sets the letter's link afterwards; unmapping goes the other way and removes that link last. A
 * login without a letter mounts below ".mnt/@host/share" and records the place with
 * NoteShareMount, so that paths on the share can be resolved to it.
 */
#include "foundation/DriveMapping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "foundation/CifsMount.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProcessRun.h"
#include "foundation/ShareReachability.h"
#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/JobFolders.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

// Empty means the application data folder; otherwise the parent under which "drives" is placed.
std::string gBase;

// Only builds the name; DriveLinkFolder is the variant that also creates the folder.
std::string DriveLinkFolderName() { return (gBase.empty() ? GetAppDataDir() : gBase) + "/drives"; }

// Mapped shares are mounted below this sub-folder of the link folder.
const char* const kMounts = ".mnt";

// Empty on failure, also when the path is no link. readlink writes no terminating zero, so the
// text is built from the returned length. The target need not exist.
std::string ReadLinkText(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string LinkOf(char letter) { return DriveLinkFolder() + "/" + std::string(1, letter); }
std::string MountOf(char letter) { return DriveLinkFolder() + "/" + kMounts + "/" + std::string(1, letter); }

// Judges the link text, not the mount: X pointing to "<links>/.mnt/X" is a mapping even while
// nothing is mounted there, and X pointing to "/srv/data" is not.
bool IsMountLink(char letter) {
  const std::string target = ReadLinkText(LinkOf(letter));
  const std::string prefix = DriveLinkFolder() + "/" + kMounts + "/";
  return !target.empty() && target.compare(0, prefix.size(), prefix) == 0;
}

// //host/share from \\host\share or smb://host/share.
std::string ShareSource(const std::string& remote) {
  const std::string host = NetworkPathHost(remote);
  // Folders below the share are dropped, so the result can be compared with the note that
  // MapNetworkDrive writes.
  const std::string share = NetworkPathShare(remote);
  return host.empty() || share.empty() ? std::string() : "//" + host + "/" + share;
}

// Mounts the share on the mount point (made here).
[[nodiscard]] Status MountShare(const std::string& mountPoint, const std::string& source, const std::string& user,
                                const std::string& password, const std::function<bool()>& halted = {}) {
  if (!ForceDirsW(mountPoint)) return Status::Error(errno, "Ordner " + mountPoint + " : " + SystemErrorText(errno));
  return MountCifs(source, mountPoint, user, password, halted);
}

// Where a login without a drive letter mounts its share: "@host/share" beside the
// drives' mounts. Empty for a host or share that would leave that folder.
std::string LoginMountOf(const std::string& host, const std::string& share) {
  // Both parts become folder names, so "..", "." and a slash are refused. The "@" in front keeps a
  // host named "X" apart from the mount of drive X.
  for (const std::string* part : {&host, &share})
    if (part->empty() || *part == "." || *part == ".." || part->find('/') != std::string::npos) return {};
  return DriveLinkFolder() + "/" + kMounts + "/@" + host + "/" + share;
}

}  // namespace

Status NetAddConnection(const std::string& remoteName, const std::string& user, const std::string& password,
                        const std::function<bool()>& halted) {
  // A network path is never a local folder, even where "//srv/x" names one.
  const bool network = IsNetworkPath(remoteName);
  // What is already there counts as connected; user and password are not tried then.
  if (DriveExists(remoteName) || (!network && !remoteName.empty() && remoteName[0] == '/' && DirExistsW(remoteName)))
    return Status::Ok();
  const std::string source = network ? ShareSource(remoteName) : std::string();
  const std::string mountPoint =
      source.empty() ? std::string() : LoginMountOf(NetworkPathHost(remoteName), NetworkPathShare(remoteName));
  // Also reached by a missing local path and by a network path without a share, since both leave
  // the source empty.
  if (mountPoint.empty()) return Status::Error(ENOENT, "Freigabe ist nicht erreichbar: " + remoteName);
  if (Status mounted = MountShare(mountPoint, source, user, password, halted); !mounted) return mounted;
  // The job's folders on this share are read from this mount from now on.
  NoteShareMount(NetworkPathHost(remoteName), NetworkPathShare(remoteName), mountPoint);
  return Status::Ok();
}

void SetDriveLinkBaseForTesting(const std::string& folder) {
  gBase = folder;
  RegisterDriveLinks();
}

void RegisterDriveLinks() {
  // The name is worked out when the function is called, so it follows gBase, and asking for it
  // creates nothing.
  SetDriveLinkFolderSource([] { return DriveLinkFolderName(); });
}

std::string DriveLinkFolder() {
  const std::string folder = DriveLinkFolderName();
  // The mode is set only on a folder made here; an existing one keeps its own. The name is
  // returned even when creation fails, and the later link calls then report the error.
  if (!DirExistsW(folder) && ForceDirsW(folder)) (void)::chmod(folder.c_str(), 0700);  // ours alone
  return folder;
}

// "x", "x:" and "X:/data" give 'X'; "xy" and "1:" give 0, which callers test as false.
char DriveLetterOf(const std::string& drive) {
  if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0]))) return 0;
  if (drive.size() > 1 && drive[1] != ':') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
}

std::string SubstQuery(const std::string& drive) {
  const char letter = DriveLetterOf(drive);
  // A mapped share answers empty like a free letter, which also keeps SubstDelete from removing
  // its link.
  if (!letter || IsMountLink(letter)) return {};
  return ReadLinkText(LinkOf(letter));
}

Status SubstCreate(const std::string& drive, const std::string& folder) {
  const char letter = DriveLetterOf(drive);
  if (!letter) return Status::Error(EINVAL, "Kein Laufwerksbuchstabe : " + drive);
  if (!DirExistsW(folder)) return Status::FromErrno(ENOENT, folder);
  // A relative link target would be resolved from the link folder instead of the working
  // directory.
  const std::string target = ExpandFileName(folder);
  // symlink never replaces an existing name, so a letter in use fails with EEXIST.
  if (::symlink(target.c_str(), LinkOf(letter).c_str()) != 0) return Status::FromErrno(errno, LinkOf(letter));
  return Status::Ok();
}

Status SubstDelete(const std::string& drive) {
  const char letter = DriveLetterOf(drive);
  if (!letter || SubstQuery(drive).empty()) return Status::Error(ENOENT, "Kein Subst-Laufwerk " + drive);
  if (::unlink(LinkOf(letter).c_str()) != 0) return Status::FromErrno(errno, LinkOf(letter));
  return Status::Ok();
}

bool IsDriveMapped(const std::string& drive) {
  const char letter = DriveLetterOf(drive);
  return letter && IsMountLink(letter);
}

std::string DriveRemoteName(const std::string& drive) {
  const char letter = DriveLetterOf(drive);
  if (!letter) return "???";
  // A letter that is not mapped answers with the path of its link, whether or not that link
  // exists.
  if (!IsDriveMapped(drive)) return LinkOf(letter);
  std::string source;
  (void)ReadFileBytes(LinkOf(letter) + ".share", source);  // empty when the note is gone
  return source.empty() ? ReadLinkText(LinkOf(letter)) : source;
}

Status MapNetworkDrive(const std::string& drive, const std::string& remote, const std::string& user,
                       const std::string& password, bool checkExisting) {
  const char letter = DriveLetterOf(drive);
  if (!letter) return Status::Error(EINVAL, "Kein Laufwerksbuchstabe : " + drive);
  const std::string source = ShareSource(remote);
  if (source.empty()) return Status::Error(EINVAL, "Keine Netzwerkfreigabe : " + remote);
  if (IsDriveMapped(drive)) {
    // Without checkExisting a mapped letter is left alone and ends in the EEXIST below, even for
    // the same share.
    if (checkExisting && DriveRemoteName(drive) == source) return Status::Ok();
    // If unmapping fails, the link is still there and the next check reports the letter as taken.
    if (checkExisting) (void)UnmapNetworkDrive(drive);  // the new share replaces it below
  }
  struct stat st {};
  // lstat sees the link itself, so a letter whose target has vanished still counts as taken.
  if (::lstat(LinkOf(letter).c_str(), &st) == 0)
    return Status::Error(EEXIST, "Laufwerk " + std::string(1, letter) + ": ist schon belegt");
  const std::string systemMount = NetworkMountPoint(source);
  const std::string mountPoint = MountOf(letter);
  if (!systemMount.empty()) {
    // Mounted by the system already: the drive is a second link to it.
    if (!ForceDirsW(DriveLinkFolder() + "/" + kMounts)) return Status::Error(errno, SystemErrorText(errno));
    (void)::unlink(mountPoint.c_str());  // a stale link of an earlier mapping
    // The chain is X to ".mnt/X" to the system's mount; the middle link is what lets IsMountLink
    // recognise the drive.
    if (::symlink(systemMount.c_str(), mountPoint.c_str()) != 0) return Status::Error(errno, SystemErrorText(errno));
  } else if (Status mounted = MountShare(mountPoint, source, user, password); !mounted) {
    return mounted;
  }
  if (::symlink(mountPoint.c_str(), LinkOf(letter).c_str()) != 0) return Status::Error(errno, SystemErrorText(errno));
  (void)WriteFileAtomic(LinkOf(letter) + ".share", source);  // only a note for DriveRemoteName
  return Status::Ok();
}

Status UnmapNetworkDrive(const std::string& drive) {
  const char letter = DriveLetterOf(drive);
  if (!letter || !IsDriveMapped(drive)) return Status::Error(ENOENT, "Kein Netzlaufwerk " + drive);
  const std::string mountPoint = MountOf(letter);
  struct stat st {};
  // lstat tells our own mount, a real folder, from a link to the system's mount. Following the
  // link would show a folder in both cases, and umount would then be run for a mount not made
  // here.
  if (::lstat(mountPoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    ExitInfo exit;
    Result<std::string> out = RunCapture({"umount", {mountPoint}}, 60, &exit, {}, Captured::OutputAndErrors);
    if (!out.ok()) return out.status();
    // Returning before anything is removed keeps the drive mapped, so unmapping can be tried
    // again.
    if (!exit.Success()) return Status::Error(EBUSY, "umount " + mountPoint + " endete mit " + ExitText(exit));
    (void)::rmdir(mountPoint.c_str());  // empty once unmounted
  } else {
    (void)::unlink(mountPoint.c_str());  // the link to the system's mount
  }
  (void)::unlink((LinkOf(letter) + ".share").c_str());  // the note
  if (::unlink(LinkOf(letter).c_str()) != 0) return Status::FromErrno(errno, LinkOf(letter));
  return Status::Ok();
}

}  // namespace kv
