// Text replacement and removal of duplicate lines in a text file ("xrep", "xdub").
// The file is read whole, changed in memory and written back atomically, in the
// encoding it had: a user's UTF-8 file stays UTF-8, a Windows-1252 file stays that.
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <unordered_map>

#include "foundation/FileHelpers.h"
#include "foundation/LastError.h"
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

bool OpFail(const std::string& message, int code = EINVAL) {
  FileOpMessage = message;
  SetLastError(code, message);
  return false;
}

bool OpFail(const Status& s) { return OpFail(s.text, s.code); }

// A read-only file is not rewritten: writing it in place would be refused, and the
// rename of the atomic write must not pass over the user's protection.
bool RefuseReadOnly(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) != 0)
    return false;
  OpFail(Status::FromErrno(EACCES, fileName));
  return true;
}

// The backup holds the file's bytes exactly as they were read.
bool WriteBackup(const std::string& fileName, const std::string& backupFileName,
                 const TextFile& f) {
  if (backupFileName.empty()) return true;
  if (SameFile(fileName, backupFileName))
    return OpFail("Sicherungsdatei und Textdatei sind dieselbe Datei : " + backupFileName);
  if (Status s = WriteFileAtomic(backupFileName, f.bytes); !s) return OpFail(s);
  return true;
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

bool FileReplaceText(const std::string& fileName, const std::string& backupFileName,
                     const std::string& searchText, int replaceFlags, const std::string& newText) {
  FileOpCount = 0;
  FileOpMessage.clear();
  if (searchText.empty()) return OpFail("Suchtext ist leer");
  try {
    TextFile f;
    if (Status s = ReadTextFile(fileName, f); !s) return OpFail(s);
    if (f.lines.Empty()) return OpFail("Textdatei ist leer");
    if (RefuseReadOnly(fileName)) return false;
    if (!WriteBackup(fileName, backupFileName, f)) return false;
    int count = 0;
    const std::string replaced =
        ReplaceOccurrences(f.lines.Text(), searchText, newText, (replaceFlags & rfReplaceAll) != 0,
                           (replaceFlags & rfIgnoreCase) != 0, count);
    StringList out;
    out.SetText(replaced);
    if (Status s = WriteTextFile(fileName, f.encoding, out); !s) return OpFail(s);
    FileOpCount = count;
    return true;
  } catch (const std::exception& e) {
    FileOpCount = 0;
    return OpFail(e.what(), EIO);
  }
}

bool FileRemoveDuplicateLines(const std::string& fileName, const std::string& backupFileName,
                              bool caseSensitive, StringList* removed) {
  if (removed) removed->Clear();
  FileOpCount = 0;
  FileOpMessage.clear();
  try {
    TextFile f;
    if (Status s = ReadTextFile(fileName, f); !s) return OpFail(s);
    if (RefuseReadOnly(fileName)) return false;
    if (!WriteBackup(fileName, backupFileName, f)) return false;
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
      return OpFail(s);
    }
    FileOpCount = count;
    return true;
  } catch (const std::exception& e) {
    FileOpCount = 0;
    return OpFail(e.what(), EIO);
  }
}

}  // namespace kv
