// Text replacement and removal of duplicate lines in a text file ("xrep", "xdub").
// The file is read whole, changed in memory and written back atomically, in the
// encoding it had: a user's UTF-8 file stays UTF-8, a Windows-1252 file stays that.
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <unordered_map>

#include "foundation/FileHelpers.h"
#include "platform/FileIo.h"
#include "platform/Status.h"
#include "platform/Text.h"

namespace kv {

namespace {

enum class Encoding { Ansi, Utf8, Utf8Bom };

struct TextFile {
  std::string bytes;  // as read, for the backup
  Encoding encoding = Encoding::Ansi;
  StringList lines;
};

Status ReadTextFile(const std::string& path, TextFile& f) {
  if (Status s = ReadFileBytes(path, f.bytes); !s) return s;
  const std::string_view b = f.bytes;
  // A NUL byte: no text file; rewriting it line by line would damage it.
  if (b.find('\0') != std::string_view::npos) return Status::Error(EINVAL, "Keine Textdatei : " + path);
  if (b.substr(0, 3) == "\xEF\xBB\xBF") {
    f.encoding = Encoding::Utf8Bom;
  } else {
    bool high = false;
    for (char c : b)
      if (static_cast<unsigned char>(c) >= 0x80) {
        high = true;
        break;
      }
    f.encoding = high && IsValidUtf8(b) ? Encoding::Utf8 : Encoding::Ansi;
  }
  f.lines.SetText(DecodeTextFile(b));
  return Status::Ok();
}

Status WriteTextFile(const std::string& path, Encoding enc, const StringList& lines) {
  const std::string text = lines.Text();
  switch (enc) {
    case Encoding::Utf8Bom:
      return WriteFileAtomic(path, "\xEF\xBB\xBF" + text);
    case Encoding::Utf8:
      return WriteFileAtomic(path, text);
    case Encoding::Ansi:
      break;
  }
  // A replacement that does not fit the code page makes it UTF-8 with a byte-order mark.
  return WriteFileAtomic(path, EncodeTextFile(text));
}

bool SameFile(const std::string& a, const std::string& b) {
  if (ExpandFileName(a) == ExpandFileName(b)) return true;
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A read-only file is not rewritten: writing it in place would be refused, and the
// rename of the atomic write must not pass over the user's protection.
Status RefuseReadOnly(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) != 0)
    return Status::Ok();
  return Status::FromErrno(EACCES, fileName);
}

// The backup holds the file's bytes exactly as they were read.
Status WriteBackup(const std::string& fileName, const std::string& backupFileName, const TextFile& f) {
  if (backupFileName.empty()) return Status::Ok();
  if (SameFile(fileName, backupFileName))
    return Status::Error(EINVAL, "Sicherungsdatei und Textdatei sind dieselbe Datei : " + backupFileName);
  return WriteFileAtomic(backupFileName, f.bytes);
}

// What a text file must pass before it is rewritten: not read-only, its backup written.
Status ReadyToRewrite(const std::string& fileName, const std::string& backupFileName, const TextFile& f) {
  if (Status s = RefuseReadOnly(fileName); !s) return s;
  return WriteBackup(fileName, backupFileName, f);
}

// Delphi's StringReplace: left to right, without overlap; the first or every occurrence.
std::string ReplaceOccurrences(const std::string& text, const std::string& search,
                               const std::string& replacement, bool all, bool ignoreCase,
                               int& count) {
  count = 0;
  const std::string hay = ignoreCase ? AnsiLowerCase(text) : text;
  const std::string needle = ignoreCase ? AnsiLowerCase(search) : search;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos <= hay.size()) {
    const std::size_t hit = hay.find(needle, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += replacement;
    pos = hit + needle.size();
    ++count;
    if (!all) break;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

Result<int> FileReplaceText(const std::string& fileName, const std::string& backupFileName,
                            const std::string& searchText, int replaceFlags, const std::string& newText) {
  if (searchText.empty()) return Status::Error(EINVAL, "Suchtext ist leer");
  try {
    TextFile f;
    if (Status s = ReadTextFile(fileName, f); !s) return s;
    if (f.lines.Empty()) return Status::Error(EINVAL, "Textdatei ist leer");
    if (Status s = ReadyToRewrite(fileName, backupFileName, f); !s) return s;
    int count = 0;
    const std::string replaced =
        ReplaceOccurrences(f.lines.Text(), searchText, newText, (replaceFlags & rfReplaceAll) != 0,
                           (replaceFlags & rfIgnoreCase) != 0, count);
    StringList out;
    out.SetText(replaced);
    if (Status s = WriteTextFile(fileName, f.encoding, out); !s) return s;
    return count;
  } catch (const std::exception& e) {
    return Status::Error(EIO, e.what());
  }
}

Result<int> FileRemoveDuplicateLines(const std::string& fileName, const std::string& backupFileName,
                                     bool caseSensitive, StringList* removed) {
  if (removed) removed->Clear();
  try {
    TextFile f;
    if (Status s = ReadTextFile(fileName, f); !s) return s;
    if (Status s = ReadyToRewrite(fileName, backupFileName, f); !s) return s;
    // A line goes when the same line stands earlier: only the first of each stays.
    std::unordered_map<std::string, int> first;
    const std::vector<std::string>& in = f.lines.Lines();
    std::vector<bool> drop(in.size(), false);
    for (std::size_t i = 0; i < in.size(); ++i) {
      const auto [it, inserted] = first.emplace(caseSensitive ? in[i] : AnsiLowerCase(in[i]), 0);
      drop[i] = !inserted;
    }
    StringList kept;
    int count = 0;
    for (std::size_t i = in.size(); i-- > 0;) {
      if (!drop[i]) continue;
      if (removed) removed->Add(in[i]);
      ++count;
    }
    for (std::size_t i = 0; i < in.size(); ++i)
      if (!drop[i]) kept.Add(in[i]);
    if (Status s = WriteTextFile(fileName, f.encoding, kept); !s) {
      if (removed) removed->Clear();
      return s;
    }
    return count;
  } catch (const std::exception& e) {
    return Status::Error(EIO, e.what());
  }
}

}  // namespace kv
