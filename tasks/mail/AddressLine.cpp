/*
 * Turns a line of an address file into a filled letter in three steps. SplitAddressLine cuts the
 * line into fields, MailingAddressOf assigns them by position and derives the salutation and a
 * missing newsletter key, and FillLetter puts the results into the text. The steps share no state,
 * but the field order is fixed: a field left out of the line shifts all later ones.
 */
#include "tasks/mail/AddressLine.h"

#include <stdexcept>

#include "foundation/NumberFormat.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Zero is no separator, and neither are bytes from 128 up, so UTF-8 letters stay whole.
bool Sep(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

// The line "Meier, Ute",,x gives three fields: Meier, Ute without its quotes, an empty one and x.
// A quoted field without a closing quote runs to the end of the line.
std::vector<std::string> SplitAddressLine(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && Sep(line[i])) ++i;
  while (i < n) {
    std::string field;
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < n && !Sep(line[i]) && line[i] != ',') field += line[i++];
    }
    fields.push_back(field);
    while (i < n && Sep(line[i])) ++i;
    if (i < n && line[i] == ',') {
      ++i;
      while (i < n && Sep(line[i])) ++i;
      if (i >= n) fields.emplace_back();  // a "," at the very end adds an empty field
    }
  }
  return fields;
}

MailingAddress MailingAddressOf(const std::vector<std::string>& f) {
  auto at = [&](std::size_t k) { return k <= f.size() ? (k == 1 ? f[0] : Trim(f[k - 1])) : std::string(); };
  MailingAddress a;
  a.email = at(1);
  a.vorname = at(2);
  a.name = at(3);
  a.anredeKey = at(4);
  a.kunde = at(5);
  a.firma = at(6);
  a.str = at(7);
  a.plz = at(8);
  a.ort = at(9);
  a.kundenId = at(10);
  a.benutzerId = at(11);
  a.newsletterKey = at(12);
  // Kind 1 is a man, kind 2 a woman; the first kind that matches wins.
  static const struct {
    const char* digit;
    const char* word;
    int kind;
  } kKinds[] = {{"1", "Herr", 1}, {"2", "Frau", 2}};
  a.briefanrede = "Sehr geehrte Damen und Herren,";
  for (const auto& k : kKinds) {
    if (ContainsText(k.digit, a.anredeKey, false) || ContainsText(k.word, a.anredeKey, false)) {
      a.anrede = k.word;
      a.briefanrede = BriefAnredeZeile(a.vorname, a.name, "", k.kind, "");
      break;
    }
  }
  // A key given in field 12 is kept; only an empty one is worked out from the two ids.
  if (a.newsletterKey.empty()) {
    try {
      a.newsletterKey = NewsletterKey(a.kundenId, a.benutzerId, "0");
    } catch (const std::out_of_range&) {
      a.newsletterKey.clear();  // ids longer than the key table: no key
    }
  }
  return a;
}

std::string FillLetter(const std::string& text, const MailingAddress& a, const std::string& today) {
  const std::pair<const char*, const std::string*> kPlaceholders[] = {
      {"::anrede::", &a.anrede},       {"::briefanrede::", &a.briefanrede}, {"::vorname::", &a.vorname},
      {"::name::", &a.name},           {"::kunde::", &a.kunde},             {"::firma::", &a.firma},
      {"::str::", &a.str},             {"::plz::", &a.plz},                 {"::ort::", &a.ort},
      {"::kundenID::", &a.kundenId},   {"::benutzerID::", &a.benutzerId},   {"::newsletterKey::", &a.newsletterKey},
  };
  // Each replacement works on the result of the one before, so a value holding a later placeholder
  // is filled too: "::ort::" inside vorname becomes the town, while "::datum::" there stays.
  std::string out = ReplaceEachText(text, "::datum::", today, false);
  for (const auto& [key, value] : kPlaceholders) out = ReplaceEachText(out, key, *value, false);
  return out;
}

}  // namespace kv
