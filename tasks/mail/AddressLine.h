#pragma once
// One line of a mailing's address file split into its fields, and the letter's
// placeholders filled from them.
//
// Fields are separated by "," or by blanks and control characters; a field in double
// quotes may hold both (two double quotes stand for one). Two blanks in a row separate
// once, two commas enclose an empty field, a "," at the end adds an empty field.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

std::vector<std::string> SplitAddressLine(std::string_view line);

// The recipient of a line: field 1 as given, fields 2 to 12 trimmed, a missing field
// empty; the salutation and the newsletter key worked out.
struct MailingAddress {
  std::string email, vorname, name, anredeKey, kunde, firma, str, plz, ort, kundenId, benutzerId, newsletterKey;
  std::string anrede;       // "Herr", "Frau" or empty
  std::string briefanrede;  // the letter's salutation line
};

MailingAddress MailingAddressOf(const std::vector<std::string>& fields);

// Every placeholder ("::vorname::" ... any case, every occurrence) replaced, in the
// fixed order starting with "::datum::" (today, DD.MM.YYYY).
std::string FillLetter(const std::string& text, const MailingAddress& a, const std::string& today);

}  // namespace kv
