/*
 * Reads the process's mount table as text and turns it into records: the text is split into lines
 * and fields, then the escapes in the paths are undone. Splitting comes first because an escaped
 * blank must not end a field. The text source can be replaced, and one mutex guards both its
 * replacement and its use. Further helpers classify file-system types and decode udev link names.
 */
#include "platform/MountTable.h"

#include <mutex>
#include <set>

#include "platform/FileIo.h"

namespace kv {

namespace {

std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}
std::function<std::string()>& Source() {
  static std::function<std::string()> source;
  return source;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The fields are views into text, so the caller's buffer must outlive the result.
std::vector<std::vector<std::string_view>> TableFields(std::string_view text, std::string_view blanks) {
  std::vector<std::vector<std::string_view>> out;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t j = line.find_first_of(blanks, i);
      if (j == std::string_view::npos) j = line.size();
      if (j > i) fields.push_back(line.substr(i, j - i));
      i = j + 1;
    }
    if (!fields.empty()) out.push_back(std::move(fields));
  }
  return out;
}

std::vector<MountRecord> ParseMountTable(std::string_view text) {
  // id parent major:minor root mount-point options [optional fields...] - type source super-options
  std::vector<MountRecord> out;
  for (const std::vector<std::string_view>& fields : TableFields(text, " ")) {
    // Six fixed fields come before the optional ones, so the search for "-" starts at index 6. In
    // "36 35 98:0 / /mnt rw - ext3 /dev/sda1 rw" dash is 6, the type is field 7 and the source
    // field 8; a line that ends before its source is skipped.
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size()) continue;
    out.push_back(MountRecord{UnescapeMountField(fields[3]), UnescapeMountField(fields[4]),
                              std::string(fields[dash + 1]), UnescapeMountField(fields[dash + 2])});
  }
  return out;
}

std::string MountTableText() {
  {
    std::lock_guard<std::mutex> lock(SourceMutex());
    // The source runs while the mutex is held, so it must not call MountTableText or
    // SetMountTableForTesting itself.
    if (Source()) return Source()();
  }
  std::string text;
  (void)ReadFileBytes("/proc/self/mountinfo", text);
  return text;
}

void SetMountTableForTesting(std::function<std::string()> source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  Source() = std::move(source);
}

bool IsNetworkFsType(std::string_view fsType) {
  static const std::set<std::string_view> types = {
      "cifs",      "smb3",        "smbfs",        "nfs",          "nfs4",          "ncpfs",
      "afs",       "ceph",        "glusterfs",    "9p",           "davfs",         "fuse.sshfs",
      "sshfs",     "fuse.davfs2", "fuse.glusterfs", "fuse.rclone", "fuse.smbnetfs", "fuse.s3fs"};
  return types.count(fsType) != 0;
}

std::string UnescapeMountField(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte ("\377" is 255); "\040" gives
    // 0*64 + 4*8 + 0 = 32, a blank. An incomplete escape is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && IsOctal(s[i + 2]) &&
        IsOctal(s[i + 3])) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string UnescapeDiskLinkName(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3])));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace kv
