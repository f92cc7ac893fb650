#pragma once
// Whole-file reading and crash-safe writing. Paths are byte strings and are never
// converted: a name that is not valid UTF-8 survives.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Status.h"
#include "platform/TempOwner.h"
#include "platform/UniqueFd.h"

namespace kv {

// Reads the whole file. A missing file is an error (code ENOENT).
Status ReadFileBytes(const std::string& path, std::string& out);

// Writes a new temporary file beside the target (created exclusively), flushes it
// to disk, gives it the mode of the file it replaces, and renames it over the target.
// A crash or a full disk leaves the old file as it was. A path that is a symbolic link
// to a file replaces the file the link points to; the link stays.
// Scratch skips both flushes (the file's and its folder's): for files that no later run
// reads, such as the job file of a single command-line run, which goes at its end.
// FileFlushed flushes the file and leaves the folder's flush to the caller, who writes
// several files into one folder and flushes it once after the last (SyncParentFolder).
// OwnerOnly is for files that may hold secrets (job files): the new file gets no group
// or other bits, 0600 when it is new and never wider than the mode it had, and it keeps
// the owner and group of the file it replaces where the writer may give them (root).
enum class Durability { Flushed, FileFlushed, Scratch };
enum class FileAccess { KeepMode, OwnerOnly };
Status WriteFileAtomic(const std::string& path, std::string_view bytes,
                       Durability durability = Durability::Flushed, FileAccess access = FileAccess::KeepMode);
// A temporary file beside its target, written and given its mode but not yet flushed
// nor renamed (the first half of WriteFileAtomic, for callers that flush several files
// at once). Its owner either renames it over the target or discards it.
struct StagedFile {
  std::string path;    // the temporary file; empty once renamed or discarded
  std::string target;  // the file it replaces (a link's real file)
  UniqueFd fd;
  StagedFile() = default;
  ~StagedFile() { Discard(); }
  StagedFile(StagedFile&& other) noexcept
      : path(std::exchange(other.path, {})), target(std::move(other.target)), fd(std::move(other.fd)) {}
  StagedFile& operator=(StagedFile&&) = delete;
  // Closes and removes the temporary file; the target stays as it was.
  void Discard();
  // Closes the file and renames it over its target (removed again when that fails).
  [[nodiscard]] Status CloseAndRename();
};
// Creates the temporary file for path (see WriteFileAtomic for links and modes) and
// writes the bytes; on failure nothing is left behind.
Status WriteStagedFile(const std::string& path, std::string_view bytes, FileAccess access, StagedFile& out);
// Writes every byte to the descriptor (a write cut short by a signal goes on).
Status WriteAll(int fd, std::string_view bytes);

// A fresh name for a temporary file beside path, in path's folder (and in its form: a bare
// name stays bare): ".<name>.kvtmp-", this process as its owner (TempOwnerText) and "-",
// eight random letters or digits and four check letters that follow from the rest, the
// name cut so that the whole stays within the 255 bytes of a file name.
std::string NewTempFilePath(std::string_view path);
// The same with the given owner; without one, the unmarked form of older versions
// (".<name>.kvtmp-" with the random and check letters only), which tests make.
std::string NewTempFilePath(std::string_view path, const TempOwner* owner);
// A name NewTempFilePath made, marked or not (its check letters match): only such a file
// is one of the program's own temporary files; a user's file that just looks alike is not.
bool IsTempFileName(std::string_view name);
// The owner a temporary name records; none for an unmarked one or any other name.
std::optional<TempOwner> TempFileNameOwner(std::string_view name);
// Whether a temporary name (IsTempFileName) was made for a file of this name.
bool IsTempFileNameFor(std::string_view tempName, std::string_view fileName);
// Creates a new temporary file for `path` (relative to the folder dirFd, or AT_FDCWD) in
// path's folder, exclusively, mode 0600, never through a link as its last step. Answers
// the descriptor (-1 with errno) and sets tempPath to its path in the form of `path`.
int CreateTempFileAt(int dirFd, std::string_view path, std::string& tempPath);
// Gives an unnamed file (O_TMPFILE, open as fd) a new temporary name for `path` in the
// same way; 0, or -1 with errno.
int LinkTempFileAt(int dirFd, std::string_view path, int fd, std::string& tempPath);
// Gives an unnamed file (O_TMPFILE, open as fd) the name in the folder; never replaces
// what is there (EEXIST). 0, or -1 with errno.
int LinkFileAt(int fd, int dirFd, const char* name);
// Flushes the folder that holds path, so that a new or renamed entry is on disk; 0 or
// the errno value.
int SyncParentFolder(const std::string& path);
// The file-mode creation mask, read once: reading it means setting it twice, and every
// other thread would create files under the mask set in between.
mode_t CurrentUmask();

// A path longer than the system's PATH_MAX (less its closing zero) is refused with
// ENAMETOOLONG and a text that shows its length and its beginning, not all of it.
Status CheckPathLength(std::string_view path);

bool FileExists(const std::string& path);       // a regular file (links followed)
bool DirectoryExists(const std::string& path);  // a folder (links followed)
bool PathExists(const std::string& path);       // anything, the link itself included

// Folder part of a path without the trailing "/" ("" when there is none; "/" for the root).
std::string ExtractFileDir(std::string_view path);
// Name part after the last "/".
std::string ExtractFileName(std::string_view path);
// Extension with its dot (".kvc"), empty when the name has none.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Joins a folder and a name with exactly one "/".
std::string JoinPath(std::string_view dir, std::string_view name);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// An absolute path against the current folder, with "." and ".." and doubled "/" removed
// lexically (links are not resolved).
std::string ExpandFileName(std::string_view path);

}  // namespace kv
