#pragma once
// Fields of a line of the payment file: separated by TAB; a field in double quotes is
// read without them (a doubled quote inside stands for one and a TAB inside belongs to
// the field). The check that rewrites the file and the library that reads it split the
// same way, so this header has no dependencies.
#include <string>
#include <string_view>
#include <vector>

namespace kv::sepa {

inline std::vector<std::string> SplitTabFields(std::string_view line, char sep = '\t') {
  std::vector<std::string> fields;
  if (line.empty()) return fields;
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // Text between the closing quote and the separator stays with the field.
      while (i < line.size() && line[i] != sep) field += line[i++];
    } else {
      while (i < line.size() && line[i] != sep) field += line[i++];
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) break;
    ++i;  // the separator
    if (i == line.size()) {
      fields.emplace_back();
      break;
    }
  }
  return fields;
}

inline std::string JoinTabFields(const std::vector<std::string>& fields, char sep = '\t') {
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) line += sep;
    const std::string& f = fields[k];
    if (f.find('"') == std::string::npos && f.find(sep) == std::string::npos) {
      line += f;
      continue;
    }
    line += '"';
    for (char c : f) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace kv::sepa
