#include "tasks/programs/ValueRefusal.h"

#include <cstdint>
#include <cstdio>

#include "foundation/SealedValues.h"
#include "platform/Text.h"

namespace kv {

std::string VisibleValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    const auto byte = static_cast<unsigned char>(value[i]);
    std::uint32_t cp = 0;
    const std::size_t n = byte < 0x80 ? 1 : Utf8DecodeAt(value, i, cp);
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
    ++i;
  }
  return out;
}

std::vector<std::string> RefusalTexts(const SealedValues& seals, const std::vector<RefusedValue>& refused) {
  std::vector<std::string> out;
  for (const RefusedValue& r : refused) {
    const std::string& label = seals.Label(r.index);
    const std::string name = label.empty() ? "eines Platzhalters" : "von " + label;
    const std::string placeholder = label.empty() ? "%platzhalter%" : label;
    const std::string value = "\"" + VisibleValue(seals.Value(r.index)) + "\"";
    const std::string instead = "sh -c '… \"$1\"' sh " + placeholder;
    if (r.place == ValuePlace::Arithmetic)
      out.push_back("Wert " + name + " nicht eingesetzt: " + value +
                    " ist keine Zahl und steht in einer Rechnung ($(( )), (( )), [[ ]], let, ${…}); der Aufruf wird "
                    "nicht ausgeführt. In einer Rechnung wird nur eine Zahl eingesetzt; den Wert als Argument "
                    "übergeben (" + instead + ") und vor der Rechnung prüfen.");
    else
      out.push_back("Wert " + name + " nicht eingesetzt: " + value +
                    " enthält Zeichen, die eine Shell auswertet, und steht an einer Stelle, an der er als Befehl "
                    "gelesen werden kann; der Aufruf wird nicht ausgeführt. Stattdessen den Wert als Argument "
                    "übergeben: " + instead);
  }
  return out;
}

}  // namespace kv
