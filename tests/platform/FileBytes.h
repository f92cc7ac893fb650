#pragma once
// Reading and writing a whole test file in one call.
#include <gtest/gtest.h>

#include <string>

#include "platform/FileIo.h"

namespace kv::test {

// The file's bytes; empty when it cannot be read.
inline std::string Read(const std::string& path) {
  std::string bytes;
  (void)ReadFileBytes(path, bytes);
  return bytes;
}

inline void Write(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileAtomic(path, bytes).ok()) << path;
}

}  // namespace kv::test
