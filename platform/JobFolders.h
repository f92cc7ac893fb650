#pragma once
// Where a folder that a job names lies in this computer's file tree.
//
// Job files written on Windows, and users used to it, name folders on a file server
// as "\\host\share\rest" or "//host/share/rest", or as the address "smb://host/share/rest",
// and folders on a drive letter as "X:\rest". Here a share is reached through a mount
// of it (made by a job's login, or one the system has already) and a drive letter is a
// link in the drives' folder (the built-in command "xmap"). Every place that touches a
// job's folders asks this resolver first; the user's text stays what the protocol shows.
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// A network path in one of the forms above (the long form "//?/UNC/host/..." too).
bool IsNetworkPath(std::string_view path);
// The host of a network path; empty for other paths and when no separator follows it.
std::string NetworkPathHost(std::string_view path);
// The share of a network path: the folder after the host; empty without one. rest
// receives what follows the share ("/dir/file", "\dir\file" or empty), as written.
std::string NetworkPathShare(std::string_view path, std::string* rest = nullptr);

struct LocalFolder {
  // Where the folder lies here: the mount point or the drive's folder with the rest of
  // the text below it ("\" turned into "/"). A text that names no share or drive, or
  // one whose share is not mounted or whose drive has no link, is given back as it is.
  std::string path;
  // The folder that stands for the named share or drive (what path begins with); empty
  // when nothing was resolved.
  std::string place;
  // The user's text of that share or drive ("//host/share", "\\host\share",
  // "smb://host/share", "X:"), for the lines the user reads.
  std::string named;
  // The separator the user wrote: "\\" when the text holds one, else "/".
  char separator = '/';
  bool Resolved() const { return !place.empty(); }
};

// The local place of a job folder as described above. A share's mount is the one a
// job's login made (NoteShareMount), else one the mount table lists for it. Doubled
// separators below the share or drive become one ("X:\dir\/" lies at ".../dir/").
LocalFolder ResolveJobFolder(std::string_view text);

// Why a folder the user names has no place here.
enum class FolderError {
  None,
  NoShare,          // "//host" or "\\host" without the share's name
  ShareNotMounted,  // the share is mounted nowhere (no login made a mount of it)
  DriveNotLinked,   // the drive letter has no "xmap" link, or its folder is gone
};

struct UserFolder {
  FolderError error = FolderError::None;
  // path: the absolute local path when error is None; otherwise the text as written,
  // which must never reach the file system.
  LocalFolder local;
  bool ok() const { return error == FolderError::None; }
  const std::string& path() const { return local.path; }
};

// The one way from a folder the user names - QUELLE or ZIEL on the command line, "/Q=",
// "/Z=", a job's folders, the archive and version folders, the protocol folder, "/log=",
// "/INI=" - to the path of this file system:
// - "//host/share/rest", "\\host\share\rest", "smb://host/share/rest": below the
//   share's mount;
// - "X:\rest", "X:\rest\", "X:/rest", "X:": below the folder of the drive's link;
// - "/abs": as it is; a relative name: below base (the current folder when base is
//   empty), with "." and ".." taken away.
// Doubled separators become one; a trailing one stays; an empty text stays empty.
[[nodiscard]] UserFolder ResolveUserFolder(std::string_view text, std::string_view base = {});
// ResolveUserFolder(text).path().
std::string LocalPathOf(std::string_view text);
// A text the resolver takes as it is written, without a base: an absolute path, a
// share or a drive letter.
bool IsAbsoluteFolderText(std::string_view text);
// The text names a share or a drive letter: only the resolver can place it. Such a text
// left unresolved must never reach the file system, which reads "//srv/x" as "/srv/x".
bool NamesShareOrDrive(std::string_view text);

// The mount a login made for the share //host/share; it is preferred while it is a
// folder. ForgetShareMount drops it again (the share was unmounted).
void NoteShareMount(std::string_view host, std::string_view share, const std::string& mountPoint);
void ForgetShareMount(std::string_view host, std::string_view share);

// Where the drive links are ("<folder>/X" for the drive X:). The foundation sets the
// source at its start; tests set their own. Without one no drive letter is resolved.
void SetDriveLinkFolderSource(std::function<std::string()> source);

}  // namespace kv
