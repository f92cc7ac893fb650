#pragma once
// File and folder helpers that every subsystem repeats.
//
// Paths are byte strings with "/" as separator and are never converted; the routines
// that once took wide paths (the ...W names) take the same byte strings. There are no
// drive letters: the only root is "/".
//
// Failures come back as the call's value: a Status, or a Result in place of the value,
// with the code and the German text of what failed. The plain tests (exists, size, a
// folder made or not) answer false, 0 or an empty text; nothing raises.
//
// Data safety: CopyFileForced writes a temporary file in the target folder and renames
// it into place; MoveFileOrDir never replaces an existing target and removes a moved
// file's source only after the copy is complete and flushed; the delete and move
// helpers act on a symbolic link itself, never on what it points to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Result.h"
#include "platform/StringList.h"

namespace kv {

// The run's target is the null device: CopyFileForced only reads the source.
extern bool NulTarget;

// True when anything exists under the path, or for a mask ("*", "?" in the last part)
// any entry of the folder matches; false for the root "/" and the empty path.
bool FileExistsW(const std::string& pathOrMask);
// True when the folder's entries can be listed.
bool DirExistsW(const std::string& folder);
// The path with a trailing "/" ("" gives "/").
std::string IncludeBackslashW(const std::string& path);
// The path without one trailing "/" (the root "/" stays).
std::string ExcludeBackslashW(const std::string& path);
// 1-based position of the last "/", 0 when there is none. (":" is an ordinary
// character in Linux names and no delimiter.)
int LastPathDelimiterW(const std::string& path);
// The path up to and including its last "/"; empty when it has none.
std::string ExtractPathW(const std::string& path);
// Creates that one folder.
[[nodiscard]] Status CreateDirW(const std::string& folder);
// Creates every missing folder of the chain; true when the folder exists afterwards
// (MakeFolders says why not).
bool ForceDirsW(const std::string& folder);
// The same as a status: why the chain could not be made.
[[nodiscard]] Status MakeFolders(const std::string& folder);
// MakeFolders of the file's folder; Ok for a name without folder part.
[[nodiscard]] Status ForceFileDir(const std::string& fileName);

// Size in bytes of a regular file; 0 when it is missing or no regular file.
std::int64_t FileSizeOf(const std::string& fileName);
// The DOS attribute bits (platform/DosAttributes.h); the failure for a path that does not
// exist.
Result<int> GetFileAttrW(const std::string& path);
// Sets them (EINVAL for negative bits).
[[nodiscard]] Status SetFileAttrW(const std::string& path, int attrs);
// Last-write time as a local date-time; the failure for a missing file.
Result<TDateTime> FileDateTime(const std::string& fileName);
// Sets the last-write time.
[[nodiscard]] Status SetFileDateTime(const std::string& fileName, TDateTime dt);

// The folder of the mask joined with the name of the first matching entry (file or
// folder); the argument unchanged when nothing matches.
std::string FindFirstPath(const std::string& pathWithMask);

// Copies the file over the target through a temporary file in the target folder that
// is renamed into place; the copy gets the source's permissions and modification
// time. Fails for a missing source, a source and target that are the same file, and
// a target that is a folder or a device. With NulTarget set the source is only read.
[[nodiscard]] Status CopyFileForced(const std::string& source, const std::string& target);
// Deletes a file (a symbolic link itself, not its target); Ok when it is gone or was
// never there; fails for a folder.
[[nodiscard]] Status DeleteFileForced(const std::string& fileName);
// Renames a file or folder; across file systems a file is copied and its source
// removed after the copy is complete. Never replaces an existing target. Ok when
// there is nothing to move.
[[nodiscard]] Status MoveFileOrDir(const std::string& oldPath, const std::string& newPath);

// Masks match names without regard to case; "*" any run, "?" one character, and "*.*"
// every name (with or without a dot).
bool FileMaskMatches(const std::string& mask, const std::string& name);
// The same for a mask whose wildcards are only the characters `wild` marks (one flag a
// byte of the mask); every other character stands for itself.
bool FileMaskMatchesAt(const std::string& mask, const std::vector<bool>& wild, const std::string& name);
// True when at least one entry that is not a folder matches the mask.
bool HasFileMatching(const std::string& folder, const std::string& mask);
// Fills the list (emptied first) with the full paths of the matching entries that are
// not folders, hidden ones included, in the order the system returns them; answers
// their number (0 also for a folder that cannot be listed).
int ListFiles(const std::string& folder, const std::string& mask, StringList& list);
// The same with the names chosen by `matches` (given the entry's name).
int ListFilesWhere(const std::string& folder, const std::function<bool(const std::string& name)>& matches,
                   StringList& list);

// Position (from 0) of the first match of the bytes of text in the buffer, -1 when
// there is none, 0 for an empty text (Boyer-Moore-Horspool, case-sensitive). With
// wholeWord the bytes before and after a match must not be letters.
long long BufferFindText(const std::string& text, const char* buffer, std::size_t length,
                         bool wholeWord);
// Whether the file's bytes contain the text (its UTF-8 form, or its Windows-1252 form
// for files that older versions wrote). Read in 8192-byte blocks. The failure when the
// file cannot be read or the text has more than 255 characters.
Result<bool> FileContainsText(const std::string& text, const std::string& fileName, bool wholeWord);

// Replace options of FileReplaceText.
constexpr int rfReplaceAll = 1;  // every occurrence, else only the first
constexpr int rfIgnoreCase = 2;

// Replaces the search text in a text file (lines joined with CR LF, so a search text
// with CR LF can match across lines). An empty backup name means no backup. The file
// keeps its encoding (Windows-1252, or UTF-8 with or without byte-order mark). Answers
// the number of occurrences replaced.
Result<int> FileReplaceText(const std::string& fileName, const std::string& backupFileName,
                            const std::string& searchText, int replaceFlags, const std::string& newText);
// Removes every later copy of a line (whole, untrimmed; caseSensitive or not); the
// removed lines go to *removed (from the bottom up) when given. Answers their number.
Result<int> FileRemoveDuplicateLines(const std::string& fileName, const std::string& backupFileName,
                                     bool caseSensitive, StringList* removed);

// Writes a freedesktop launcher (".desktop" file) that starts the target with the
// arguments; a link name ending in ".lnk" gets ".desktop" instead.
[[nodiscard]] Status CreateShellLink(const std::string& target, const std::string& arguments,
                                     const std::string& linkFileName, const std::string& description);

// The path without its drive part and without any ":". See the implementation for what
// a drive part is on Linux.
std::string StripDrivePart(const std::string& path);
// A relative sub-path made from a text: characters not allowed in names replaced,
// blanks around "/" and doubled "/" removed, "." and ".." parts dropped.
std::string SafeSubPath(const std::string& path);

}  // namespace kv
