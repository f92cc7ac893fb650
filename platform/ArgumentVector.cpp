/*
 * Replaces the process's argument strings inside the memory they already occupy. One pass proves
 * that they lie end to end and that each new text fits; only then is the new block, built aside in
 * full, copied over and argv pointed into it.
 */
#include "platform/ArgumentVector.h"

#include <cstring>

namespace kv {

bool RewriteArgumentVector(int argc, char** argv, const std::vector<std::string>& shown) {
  if (argc <= 0 || !argv || shown.size() != static_cast<std::size_t>(argc)) return false;
  char* const start = argv[0];
  char* end = start;
  for (int i = 0; i < argc; ++i) {
    if (!argv[i] || argv[i] != end) return false;
    const std::size_t length = std::strlen(argv[i]);
    if (shown[static_cast<std::size_t>(i)].size() > length) return false;
    end = argv[i] + length + 1;
  }
  std::string area;
  std::vector<std::size_t> at;
  for (const std::string& s : shown) {
    at.push_back(area.size());
    area += s;
    area.push_back('\0');
  }
  area.resize(static_cast<std::size_t>(end - start), '\0');
  std::memcpy(start, area.data(), area.size());
  for (int i = 0; i < argc; ++i) argv[i] = start + at[static_cast<std::size_t>(i)];
  return true;
}

}  // namespace kv
