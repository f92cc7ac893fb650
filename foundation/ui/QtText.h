#pragma once
// The program's UTF-8 texts as Qt strings, for the window code.
#include <QString>
#include <string>

namespace kv {

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace kv
