/*
 * Builds the German texts a write's outcome is reported with: the line for a system error, and the
 * list of what a target did not keep.
 */
#include "engine/walk/CopyOutcome.h"

#include "platform/Status.h"

namespace kv {

std::string SysFailureText(int code) {
  return "Systemfehler: " + std::to_string(code) + " " + SystemErrorText(code);
}

std::string NotKeptText(NotKept what) {
  // The table's order is the order in the text: Mode | Acl gives "Zugriffsrechte, ACL", and None
  // gives an empty string.
  static const std::pair<NotKept, const char*> kNames[] = {{NotKept::Mode, "Zugriffsrechte"},
                                                           {NotKept::Owner, "Besitzer"},
                                                           {NotKept::Time, "Änderungszeit"},
                                                           {NotKept::Acl, "ACL"}};
  std::string text;
  for (const auto& [bit, name] : kNames) {
    if ((what & bit) == NotKept::None) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace kv
