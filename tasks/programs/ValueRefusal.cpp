#include "tasks/programs/ValueRefusal.h"

#include "foundation/SealedValues.h"

namespace kv {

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
