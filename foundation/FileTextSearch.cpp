// Searching bytes in buffers and files (Boyer-Moore-Horspool).
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "foundation/FileHelpers.h"
#include "platform/Status.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

constexpr std::size_t kBlockSize = 8192;
constexpr std::size_t kMaxSearchChars = 255;

// ASCII letters and the letters of the Windows-1252 code page.
bool IsLetterByte(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      break;
  }
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// The first acceptable match at or after `from`. With `moreFollows` the buffer is a
// window of a longer stream: a whole-word match that ends at the window's end cannot be
// judged yet and stops the search (the caller sees it again in the next window).
long long Find(const std::string& text, const unsigned char* buf, std::size_t len, bool wholeWord,
               std::size_t from, bool moreFollows) {
  const std::size_t m = text.size();
  if (m == 0) return 0;
  if (len < m || from > len - m) return -1;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  std::array<std::size_t, 256> shift;
  shift.fill(m);
  for (std::size_t k = 0; k + 1 < m; ++k) shift[t[k]] = m - 1 - k;
  std::size_t i = from;
  while (i <= len - m) {
    const unsigned char last = buf[i + m - 1];
    if (last == t[m - 1]) {
      std::size_t k = m - 1;
      while (k > 0 && buf[i + k - 1] == t[k - 1]) --k;
      if (k == 0) {
        if (!wholeWord) return static_cast<long long>(i);
        if (moreFollows && i + m == len) return -1;
        const bool okBefore = i == 0 || !IsLetterByte(buf[i - 1]);
        const bool okAfter = i + m == len || !IsLetterByte(buf[i + m]);
        if (okBefore && okAfter) return static_cast<long long>(i);
      }
    }
    i += shift[last];
  }
  return -1;
}

// Scans the open file in blocks; the last bytes of each window are carried into the
// next, so that a match across two blocks is found.
bool ScanFile(int fd, const std::string& text, bool wholeWord, bool& found, Status& err) {
  found = false;
  if (::lseek(fd, 0, SEEK_SET) < 0) {
    err = Status::FromErrno(errno);
    return false;
  }
  const std::size_t m = text.size();
  std::vector<unsigned char> window;
  std::vector<unsigned char> block(kBlockSize);
  std::size_t from = 0;
  for (;;) {
    std::size_t got = 0;
    while (got < kBlockSize) {
      const ssize_t n = ::read(fd, block.data() + got, kBlockSize - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = Status::FromErrno(errno);
        return false;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    window.insert(window.end(), block.begin(), block.begin() + static_cast<long>(got));
    const bool more = got == kBlockSize;
    if (Find(text, window.data(), window.size(), wholeWord, from, more) >= 0) {
      found = true;
      return true;
    }
    if (!more) return true;
    // Positions below n - m are done; n - m may still be pending. Keep one byte before
    // it so that the word test sees its neighbour.
    const std::size_t n = window.size();
    const std::size_t keepFrom = n >= m + 1 ? n - m - 1 : 0;
    from = n >= m ? (n - m) - keepFrom : 0;
    window.erase(window.begin(), window.begin() + static_cast<long>(keepFrom));
  }
}

}  // namespace

long long BufferFindText(const std::string& text, const char* buffer, std::size_t length,
                         bool wholeWord) {
  if (text.empty()) return 0;
  if (!buffer) return -1;
  return Find(text, reinterpret_cast<const unsigned char*>(buffer), length, wholeWord, 0, false);
}

Result<bool> FileContainsText(const std::string& text, const std::string& fileName, bool wholeWord) {
  const UniqueFd file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = file.Get();
  if (!file) return Status::FromErrno(errno, fileName);
  if (text.empty()) return true;
  if (Utf8Length(text) > kMaxSearchChars) return Status::Error(EINVAL, "Suchtext ist länger als 255 Zeichen");
  // The text is UTF-8 inside; files of older versions hold it in Windows-1252.
  std::vector<std::string> forms{text};
  if (auto ansi = Utf8ToWin1252(text); ansi && *ansi != text) forms.push_back(*ansi);
  for (const std::string& form : forms) {
    bool found = false;
    Status err;
    if (!ScanFile(fd, form, wholeWord, found, err)) {
      if (err.text.find(fileName) == std::string::npos) err.text += " : " + fileName;
      return err;
    }
    if (found) return true;
  }
  return false;
}

}  // namespace kv
