/*
 * Builds one German protocol text per refused value, in the order of the list. The value's index
 * gives its names through the seals, and the reason picks the wording around them.
 */
#include "tasks/programs/ValueRefusal.h"

#include "foundation/SealedValues.h"

namespace kv {

std::vector<std::string> RefusalTexts(const SealedValues& seals, const std::vector<RefusedValue>& refused) {
  std::vector<std::string> out;
  for (const RefusedValue& r : refused) {
    const RefusedValueNames names = NamesOfRefused(seals, r.index);
    // The single quotes keep the outer shell from expanding "$1"; the second sh fills $0, so the
    // placeholder arrives as $1.
    const std::string instead = "sh -c '… \"$1\"' sh " + names.placeholder;
    // There is no default: a reason without a case here adds no text, and the result is then
    // shorter than the list.
    switch (r.reason) {
      case Refusal::Arithmetic:
        out.push_back(names.head +
                      " ist keine Zahl und steht in einer Rechnung ($(( )), (( )), [[ ]], let, ${…}); der Aufruf wird "
                      "nicht ausgeführt. In einer Rechnung wird nur eine Zahl eingesetzt; den Wert als Argument "
                      "übergeben (" + instead + ") und vor der Rechnung prüfen.");
        break;
      case Refusal::Option:
        out.push_back(names.head + " beginnt mit „-“ und steht " + r.where +
                      "; der Aufruf wird nicht ausgeführt. Stattdessen „--“ vor die Namen setzen oder den Wert mit "
                      "seinem Pfad übergeben.");
        break;
      case Refusal::Code:
        out.push_back(names.head + " steht " + r.where +
                      ", also dort, wo er als Code gelesen werden kann; der Aufruf wird nicht ausgeführt. Die sichere "
                      "Form übergibt den Wert einem Skript als Argument, das ihn nur als Daten liest: " + instead);
        break;
    }
  }
  return out;
}

}  // namespace kv
