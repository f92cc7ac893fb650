/*
 * Turns the text of a TAB-separated payment file into a PaymentSet. ReadPayments takes one line
 * after another, reorders its columns by the caller's map and lets a LineReader fetch and check
 * the fields; a line without fault becomes a Payment, a faulty one a LineError in the same set. A
 * second pass groups the accepted payments into blocks and adds up the totals, which can add
 * further errors. The caller has to look at Errors before using the payments, since both can be
 * filled at once.
 */
#include "Payments.h"

#include <map>
#include <tuple>

#include "Amount.h"
#include "BankNumbers.h"
#include "SepaText.h"
#include "TabFields.h"

namespace kv::sepa {
namespace {

constexpr std::size_t kCreditColumns = 12;
constexpr std::size_t kDebitColumns = 16;

// Checks digits and places first so that std::stoi cannot throw, then the calendar. The output is
// set on success only: "05.03.2024" gives "05032024".
bool ValidDate(const std::string& t, std::string& ddmmyyyy) {
  // dd.mm.yyyy
  if (t.size() != 10 || t[2] != '.' || t[5] != '.') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  const int d = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2)), y = std::stoi(t.substr(6, 4));
  // February has 29 here; the leap year rule follows separately. 29.02.2000 passes, 29.02.1900
  // does not.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
  ddmmyyyy = t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 4);
  return true;
}

// Holds the fields of one line and remembers whether it has failed. The getters return a value
// even after an error, so the caller can read straight on and ask failed() once at the end. It
// writes into the caller's set, which must outlive it.
class LineReader {
 public:
  LineReader(int line, std::vector<std::string> fields, PaymentSet& set)
      : line_(line), fields_(std::move(fields)), set_(set) {}

  // Columns count from 1. One that the line lacks gives an empty string, so Error can ask for
  // fields 6, 10 and 11 on a line that is too short.
  std::string Field(std::size_t column) const {
    return column >= 1 && column <= fields_.size() ? fields_[column - 1] : std::string();
  }
  void Error(const std::string& text) {
    if (failed_) return;  // one error line per payment line: the first fault
    failed_ = true;
    set_.Errors.push_back({line_, "Zeile " + std::to_string(line_) + ": " + text, TrimBlanks(Field(6)),
                           TrimBlanks(Field(10)), TrimBlanks(Field(11))});
  }
  bool failed() const { return failed_; }

  std::string Iban(std::size_t column, const char* who) {
    const std::string iban = CompactNumber(Field(column));
    if (const int code = CheckIban(iban); code != 0)
      Error(std::string(who) + "-IBAN ungültig (" + std::to_string(code) + "): " + TrimBlanks(Field(column)));
    return iban;
  }
  // A BIC is optional: an empty one is no error. A filled one must pass both the form and the
  // schema test.
  std::string Bic(std::size_t column, const char* who) {
    const std::string bic = CompactNumber(Field(column));
    if (bic.empty()) return bic;
    if (!IsBicForm(bic))
      Error(std::string(who) + "-BIC ungültig: " + TrimBlanks(Field(column)));
    else if (!IsSchemaBic(bic))
      Error(std::string(who) + "-BIC ist für SEPA nicht zugelassen: " + bic);
    return bic;
  }
  std::string Name(std::size_t column, const char* who) {
    const std::string name = SepaText(Field(column), 70);
    if (name.empty()) Error(std::string(who) + "-Name fehlt");
    return name;
  }

 private:
  int line_;
  std::vector<std::string> fields_;
  PaymentSet& set_;
  bool failed_ = false;
};

}  // namespace

PaymentSet ReadPayments(const std::string& text, const ColumnMap& map) {
  PaymentSet set;
  bool kindKnown = false;
  // Raised before use, so the first line is 0. Empty lines are counted too, which keeps the
  // numbers in step with the file.
  int lineNo = -1;
  std::size_t pos = 0;
  // With <= a text ending in a line feed gives one more, empty line, which is skipped below.
  // Without a final line feed, pos ends at size + 1 and the loop stops.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (TrimBlanks(raw).empty()) continue;  // empty lines carry no payment
    const std::vector<std::string> columns = SplitTabFields(raw);
    // The library's field k is the column the map names.
    std::vector<std::string> fields(columns.size());
    // With 6 in map[0], field 1 is read from column 6. Fields 13 to 16 lie beyond the map and keep
    // their own place. A column the line lacks gives an empty field, which the checks below then
    // judge.
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const int column = k < map.size() ? map[k] : static_cast<int>(k + 1);
      fields[k] = column >= 1 && static_cast<std::size_t>(column) <= columns.size() ? columns[column - 1] : "";
    }
    LineReader r(lineNo, fields, set);
    if (fields.size() != kCreditColumns && fields.size() != kDebitColumns) {
      r.Error(std::to_string(fields.size()) + " Spalten statt 12 (Überweisung) oder 16 (Lastschrift)");
      continue;
    }
    const bool debit = fields.size() == kDebitColumns;
    // The first line with 12 or 16 columns decides the kind for the file, even if its content
    // turns out faulty.
    if (!kindKnown) {
      set.DirectDebit = debit;
      kindKnown = true;
    } else if (debit != set.DirectDebit) {
      r.Error("Überweisungen und Lastschriften in einer Datei");
      continue;
    }
    Payment p;
    p.Line = lineNo;
    p.PartyName = r.Name(1, "Auftraggeber");
    p.PartyBic = r.Bic(4, "Auftraggeber");
    p.PartyIban = r.Iban(5, "Auftraggeber");
    p.OtherName = r.Name(6, debit ? "Zahlungspflichtiger" : "Empfänger");
    p.OtherBic = r.Bic(9, debit ? "Zahlungspflichtiger" : "Empfänger");
    p.OtherIban = r.Iban(10, debit ? "Zahlungspflichtiger" : "Empfänger");
    if (const auto cents = ParseAmount(r.Field(11)))
      p.Cents = *cents;
    else
      r.Error("Betrag ungültig: " + TrimBlanks(r.Field(11)));
    p.Remittance = SepaText(r.Field(12), 140);
    if (debit) {
      p.CreditorId = CompactNumber(r.Field(13));
      if (!IsCreditorId(p.CreditorId)) r.Error("Gläubiger-ID ungültig: " + TrimBlanks(r.Field(13)));
      p.MandateId = TrimBlanks(r.Field(14));
      // A reference that SepaText would alter is refused, not adapted as names are: it has to
      // match the mandate exactly.
      if (p.MandateId.empty() || p.MandateId.size() > 35 || SepaText(p.MandateId, 35) != p.MandateId)
        r.Error("Mandatsreferenz ungültig: " + p.MandateId);
      if (!ValidDate(TrimBlanks(r.Field(15)), p.MandateDate))
        r.Error("Mandatsdatum ungültig: " + TrimBlanks(r.Field(15)));
      p.SequenceType = CompactNumber(r.Field(16));
      if (p.SequenceType != "FRST" && p.SequenceType != "RCUR" && p.SequenceType != "OOFF" &&
          p.SequenceType != "FNAL")
        r.Error("Sequenztyp ungültig: " + TrimBlanks(r.Field(16)));
    }
    if (!r.failed()) set.Payments.push_back(std::move(p));
  }

  // Blocks by ordering account, in the order of their first payment.
  std::map<std::tuple<std::string, std::string, std::string, std::string, std::string>, std::size_t> index;
  for (std::size_t i = 0; i < set.Payments.size(); ++i) {
    const Payment& p = set.Payments[i];
    // For credit transfers the last two parts are empty, so the account, BIC and name decide
    // alone.
    const auto key = std::make_tuple(p.PartyIban, p.PartyBic, p.PartyName, p.CreditorId, p.SequenceType);
    auto it = index.find(key);
    if (it == index.end()) {
      // The map holds positions in Blocks, which keeps the order of first use. Accounts A, B, A
      // give block 0 with payments 0 and 2 and block 1 with payment 1.
      it = index.emplace(key, set.Blocks.size()).first;
      set.Blocks.emplace_back();
    }
    PaymentBlock& block = set.Blocks[it->second];
    block.Payments.push_back(i);
    block.Cents += p.Cents;
    if (block.Cents > kMaxCents) {
      set.Errors.push_back({p.Line, "Zeile " + std::to_string(p.Line) + ": Summe des Sammlers zu groß", p.OtherName,
                            p.OtherIban, CentsText(p.Cents)});
    }
    // The limit above applies to one block, not to the sum of many. The builtin reports an
    // overflow, where a plain signed addition would be undefined.
    if (__builtin_add_overflow(set.Cents, p.Cents, &set.Cents))
      set.Errors.push_back({p.Line, "Zeile " + std::to_string(p.Line) + ": Summe der Datei zu groß", p.OtherName,
                            p.OtherIban, CentsText(p.Cents)});
  }
  return set;
}

}  // namespace kv::sepa
