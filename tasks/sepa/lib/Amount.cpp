/*
 * Converts between the German amount text of the payment file and whole cents. ParseAmount splits
 * at the comma, checks both parts and calculates in integers, so no rounding occurs: "1.234,56"
 * gives the digits "1234", then 123400 + 56 = 123456.
 */
#include "Amount.h"

#include "SepaText.h"

namespace kv::sepa {

std::optional<std::int64_t> ParseAmount(std::string_view text) {
  const std::string t = TrimBlanks(text);
  const std::size_t comma = t.find(',');
  const std::string whole = t.substr(0, comma);
  const std::string fraction = comma == std::string::npos ? std::string() : t.substr(comma + 1);
  if (whole.empty() || (comma != std::string::npos && (fraction.empty() || fraction.size() > 2))) return std::nullopt;
  for (char c : fraction)
    if (c < '0' || c > '9') return std::nullopt;
  // Whole part: digits, or groups of three after the first group when dots are used.
  std::string digits;
  const bool grouped = whole.find('.') != std::string::npos;
  std::size_t group = 0;
  bool first = true;
  for (char c : whole) {
    if (c == '.') {
      // The first group may have one to three digits, later ones exactly three. The last group has
      // no dot after it and is checked after the loop, which refuses "1.23".
      if ((first && (group == 0 || group > 3)) || (!first && group != 3)) return std::nullopt;
      first = false;
      group = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    digits += c;
    ++group;
  }
  if (grouped && group != 3) return std::nullopt;
  // Twelve digits times 100 stay far below the 64-bit limit. Leading zeros count too.
  if (digits.size() > 12) return std::nullopt;
  std::int64_t cents = 0;
  for (char c : digits) cents = cents * 10 + (c - '0');
  cents *= 100;
  // A single decimal means tens of cents: "12,5" is 1200 + 50 = 1250.
  if (!fraction.empty()) cents += (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
  if (cents <= 0 || cents > kMaxCents) return std::nullopt;
  return cents;
}

std::string CentsText(std::int64_t cents) {
  std::string fraction = std::to_string(cents % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return std::to_string(cents / 100) + "." + fraction;
}

}  // namespace kv::sepa
