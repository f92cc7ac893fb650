#pragma once
// The bank directory: the Bundesbank's bank code file in its fixed-width form (one bank
// a line: bank code 1-8, feature 9, name 10-67, postcode 68-72, town 73-107, short name
// 108-134, PAN 135-139, BIC 140-150, check method 151-152, record number 153-158, change
// mark 159, deletion 160, successor 161-168, IBAN rule 169-174; Latin-1).
#include <map>
#include <optional>
#include <string>

namespace kv::sepa {

struct BankEntry {
  std::string Name;
  std::string Town;
  std::string Bic;
};

class BankDirectory {
 public:
  enum class State { Missing, Loaded, Damaged };

  // Reads the file; a file that is not there is Missing, one whose lines do not have
  // the layout is Damaged (nothing of it is used). Line gets the first bad line (1-based).
  State Load(const std::string& path);
  State state() const { return state_; }
  int BadLine() const { return badLine_; }
  std::size_t size() const { return banks_.size(); }

  // The bank of a bank code: its main entry (feature 1), else the first one with a BIC.
  std::optional<BankEntry> Find(const std::string& bankCode) const;

 private:
  State state_ = State::Missing;
  int badLine_ = 0;
  std::map<std::string, BankEntry> banks_;
};

}  // namespace kv::sepa
