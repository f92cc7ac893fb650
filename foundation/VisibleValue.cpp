/*
 * Turns a value of unknown content into text that fits on one protocol line, and builds the
 * wording of a refusal around it. NamesOfRefused passes the value through VisibleValue, so a line
 * break inside it cannot split the message.
 */
#include "foundation/VisibleValue.h"

#include <cstdint>
#include <cstdio>

#include "foundation/ExpandedText.h"
#include "platform/Text.h"

namespace kv {

std::string VisibleValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    std::uint32_t cp = 0;
    const std::size_t n = byte < 0x80 ? 1 : Utf8DecodeAt(value, i, cp);
    // A length of 0 marks bytes that do not decode; they fall through to the escapes. A backslash
    // is copied unchanged, so the result is for reading, not for turning back.
    if (byte >= 0x20 && byte != 0x7F && n > 0) {
      out.append(value, i, n);
      i += n;
      continue;
    }
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
    // Only one byte is passed over, so decoding resumes at the very next one.
    ++i;
  }
  return out;
}

RefusedValueNames NamesOfRefused(const ExpandedValue& value) {
  const std::string& label = value.label;
  RefusedValueNames n;
  n.placeholder = label.empty() ? "%platzhalter%" : label;
  n.head = "Wert " + (label.empty() ? std::string("eines Platzhalters") : "von " + label) + " nicht eingesetzt: \"" +
           VisibleValue(value.text) + "\"";
  return n;
}

}  // namespace kv
