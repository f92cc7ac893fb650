#pragma once
// The payments of a payment file, checked line by line (docs/SepaLibrary.md).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::sepa {

struct Payment {
  int Line = 0;  // counted from 0, as the file check counts
  std::string PartyName, PartyIban, PartyBic;  // the ordering party (columns 1, 5, 4)
  std::string OtherName, OtherIban, OtherBic;  // the other party (columns 6, 10, 9)
  std::int64_t Cents = 0;                      // column 11
  std::string Remittance;                      // column 12
  // Direct debits only (columns 13 to 16).
  std::string CreditorId, MandateId, MandateDate /* ddmmyyyy */, SequenceType;
};

struct LineError {
  int Line = 0;
  std::string Text;
  std::string Name, Iban, Amount;  // the line's other party and amount as they stand
};

// Payments of one ordering account (and, for direct debits, one creditor identifier and
// sequence type): one payment block of the XML file.
struct PaymentBlock {
  std::vector<std::size_t> Payments;  // indexes into PaymentSet::Payments
  std::int64_t Cents = 0;
};

struct PaymentSet {
  bool DirectDebit = false;
  std::vector<Payment> Payments;
  std::vector<PaymentBlock> Blocks;
  std::vector<LineError> Errors;
  std::int64_t Cents = 0;
};

// Column numbers (1-based) of the library's fields 1 to 12.
using ColumnMap = std::array<int, 12>;

// Reads the lines of the file (UTF-8). Any error leaves its line in Errors; the caller
// writes no XML then.
PaymentSet ReadPayments(const std::string& text, const ColumnMap& map);

}  // namespace kv::sepa
