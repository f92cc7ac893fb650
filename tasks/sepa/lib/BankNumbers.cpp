/*
 * Checks the form and check digits of IBANs, BICs and creditor identifiers without looking up
 * whether the bank or account exists. The checks accept upper case only and do not skip blanks, so
 * typed input goes through CompactNumber first. IBAN and creditor identifier share Mod97, each
 * after moving its country and check digits to the end.
 */
#include "BankNumbers.h"

#include <array>
#include <cctype>
#include <utility>

namespace kv::sepa {
namespace {

// Countries of the IBAN registry and their IBAN lengths.
constexpr std::pair<const char*, int> kIbanLengths[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
    {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
    {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28},
    {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30},
    {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21},
    {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27}, {"MT", 31}, {"MU", 30},
    {"NL", 18}, {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24},
    {"RS", 22}, {"RU", 33}, {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24},
    {"SM", 27}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22},
    {"VG", 24}, {"XK", 20},
};

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Alnum(char c) { return Upper(c) || Digit(c); }

// Remainder mod 97 of the digits of the text with letters as 10..35.
int Mod97(std::string_view text) {
  // Reducing at each step keeps the value below 9700, so the length of the text does not matter. A
  // letter counts as two digits, hence the factor 100: "DE" gives 13, then 1314 % 97 = 53. Callers
  // must let only A-Z and 0-9 through.
  int rest = 0;
  for (char c : text) {
    if (Digit(c)) {
      rest = (rest * 10 + (c - '0')) % 97;
    } else {
      const int v = c - 'A' + 10;
      rest = (rest * 100 + v) % 97;
    }
  }
  return rest;
}

}  // namespace

std::string CompactNumber(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    // toupper is undefined for negative values, which a plain char above 127 can have; hence the
    // cast.
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

int IbanLength(std::string_view country) {
  for (const auto& [code, length] : kIbanLengths)
    if (country == code) return length;
  return 0;
}

// The order of the tests decides the code when several things are wrong, and the length test makes
// the later index accesses valid.
int CheckIban(const std::string& iban) {
  if (iban.empty()) return -2;
  if (iban.size() < 2 || !Upper(iban[0]) || !Upper(iban[1])) return -3;
  const int length = IbanLength(std::string_view(iban).substr(0, 2));
  if (length == 0) return -3;
  if (static_cast<int>(iban.size()) != length) return -4;
  if (!Digit(iban[2]) || !Digit(iban[3])) return -5;
  for (char c : iban)
    if (!Alnum(c)) return -6;
  const std::string rotated = iban.substr(4) + iban.substr(0, 4);
  return Mod97(rotated) == 1 ? 0 : -6;
}

bool IsBicForm(const std::string& bic) {
  if (bic.size() != 8 && bic.size() != 11) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (!Upper(bic[i])) return false;
  for (std::size_t i = 6; i < bic.size(); ++i)
    if (!Alnum(bic[i])) return false;
  return true;
}

bool IsSchemaBic(const std::string& bic) {
  if (!IsBicForm(bic)) return false;
  const char l1 = bic[6], l2 = bic[7];
  // The first location character may not be 0 or 1, and the second may not be the letter O; the
  // digit 0 is accepted there.
  return (Upper(l1) || (l1 >= '2' && l1 <= '9')) && l2 != 'O';
}

bool IsCreditorId(const std::string& ci) {
  if (ci.size() < 8 || ci.size() > 35) return false;
  if (!Upper(ci[0]) || !Upper(ci[1]) || !Digit(ci[2]) || !Digit(ci[3])) return false;
  for (char c : ci)
    if (!Alnum(c)) return false;
  // Leaves out the three characters of the business code at index 4 to 6: "DE98ZZZ09999999999" is
  // checked as "09999999999DE98", which leaves 1. The minimum size of 8 ensures at least one
  // character after them.
  const std::string check = ci.substr(7) + ci.substr(0, 2) + ci.substr(2, 2);
  return Mod97(check) == 1;
}

}  // namespace kv::sepa
