#pragma once
// Small file helpers for the walker and copier tests.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileTimes.h"
#include "platform/TempDir.h"

namespace kv::test {

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Bytes that differ from position to position, so a misplaced chunk shows.
inline std::string Pattern(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return s;
}

// Names of a folder in the order the file system returns them.
inline std::vector<std::string> ReaddirOrder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

inline std::vector<std::string> SortedNames(const std::string& folder) {
  auto v = ReaddirOrder(folder);
  std::sort(v.begin(), v.end());
  return v;
}

inline void SetMtime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
  EXPECT_TRUE(SetFileWriteTime(path, EncodeDateTime(y, mo, d, h, mi, s)).ok()) << path;
}

}  // namespace kv::test
