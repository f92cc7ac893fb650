#pragma once
// IBAN (ISO 13616), BIC (ISO 9362) and SEPA creditor identifier checks.
#include <string>
#include <string_view>

namespace kv::sepa {

// Blanks dropped, letters upper case.
std::string CompactNumber(std::string_view text);

// 0 valid, else the bank-data code: -2 empty, -3 country without IBAN, -4 wrong length,
// -5 check digits not digits, -6 check digits wrong (or a character other than a
// letter or digit). Takes the compact form.
int CheckIban(const std::string& iban);
// The IBAN length of a country, 0 for a country without IBAN.
int IbanLength(std::string_view country);

// ISO 9362: four letters of the bank, two of the country, two letters or digits of the
// location, optionally three of the branch.
bool IsBicForm(const std::string& bic);
// The form the SEPA schemas accept: no test BIC (location "0"/"1" second place ...).
bool IsSchemaBic(const std::string& bic);

// Creditor identifier: country, two check digits, three characters of business code,
// the national identifier; the check digits are mod 97 over identifier, country, "00".
bool IsCreditorId(const std::string& ci);

}  // namespace kv::sepa
