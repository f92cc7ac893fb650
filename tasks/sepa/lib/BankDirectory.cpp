/*
 * Reads the bank code file into a map from bank code to name, town and BIC. Load sorts the lines
 * by feature into two maps, fills gaps in the first from the second and hands the result to banks_
 * only at the end, so Find sees either a complete directory or an empty one.
 */
#include "BankDirectory.h"

#include <fstream>
#include <sstream>

#include "SepaText.h"

namespace kv::sepa {
namespace {

bool Digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

BankDirectory::State BankDirectory::Load(const std::string& path) {
  banks_.clear();
  badLine_ = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return state_ = State::Missing;
  std::map<std::string, BankEntry> main, other;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped, but already counted, so badLine_ matches the line number in the file.
    if (line.empty()) continue;
    const std::string code = line.substr(0, 8);
    // The 168 characters of the older layout or the 174 of the one with the IBAN rule.
    if ((line.size() != 168 && line.size() != 174) || !Digits(code) || (line[8] != '1' && line[8] != '2')) {
      badLine_ = number;
      banks_.clear();
      return state_ = State::Damaged;
    }
    // Offsets count from 0, the layout from 1. The fields are cut before the conversion, because
    // an umlaut takes two bytes in UTF-8 and would shift the columns after it.
    BankEntry entry{TrimBlanks(Latin1ToUtf8(line.substr(9, 58))), TrimBlanks(Latin1ToUtf8(line.substr(72, 35))),
                    TrimBlanks(line.substr(139, 11))};
    auto& target = line[8] == '1' ? main : other;
    // The first line of a bank code wins within its feature.
    if (!target.count(code)) target.emplace(code, std::move(entry));
  }
  if (number == 0 || (main.empty() && other.empty())) {
    badLine_ = 1;
    return state_ = State::Damaged;
  }
  for (auto& [code, entry] : other)
    if (!main.count(code) && !entry.Bic.empty()) main.emplace(code, entry);
  banks_ = std::move(main);
  return state_ = State::Loaded;
}

std::optional<BankEntry> BankDirectory::Find(const std::string& bankCode) const {
  const auto it = banks_.find(bankCode);
  if (it == banks_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kv::sepa
