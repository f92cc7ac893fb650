#include "tasks/programs/ValueRefusal.h"

#include "foundation/SealedValues.h"

namespace kv {

std::vector<std::string> RefusalTexts(const SealedValues& seals, const std::vector<RefusedValue>& refused) {
  std::vector<std::string> out;
  for (const RefusedValue& r : refused) {
    const RefusedValueNames names = NamesOfRefused(seals, r.index);
    const std::string instead = "sh -c '… \"$1\"' sh " + names.placeholder;
    if (r.place == ValuePlace::Arithmetic)
      out.push_back(names.head +
                    " ist keine Zahl und steht in einer Rechnung ($(( )), (( )), [[ ]], let, ${…}); der Aufruf wird "
                    "nicht ausgeführt. In einer Rechnung wird nur eine Zahl eingesetzt; den Wert als Argument "
                    "übergeben (" + instead + ") und vor der Rechnung prüfen.");
    else
      out.push_back(names.head +
                    " enthält Zeichen, die eine Shell auswertet, und steht an einer Stelle, an der er als Befehl "
                    "gelesen werden kann; der Aufruf wird nicht ausgeführt. Stattdessen den Wert als Argument "
                    "übergeben: " + instead);
  }
  return out;
}

}  // namespace kv
