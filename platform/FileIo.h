#pragma once
// Whole-file reading and crash-safe writing. Paths are byte strings and are never
// converted: a name that is not valid UTF-8 survives.
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace kv {

// Reads the whole file. A missing file is an error (code ENOENT).
Status ReadFileBytes(const std::string& path, std::string& out);

// Writes a new temporary file beside the target (created exclusively), flushes it
// to disk, gives it the mode of the file it replaces, and renames it over the target.
// A crash or a full disk leaves the old file as it was. A path that is a symbolic link
// to a file replaces the file the link points to; the link stays.
Status WriteFileAtomic(const std::string& path, std::string_view bytes);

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
