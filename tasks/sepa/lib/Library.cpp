// The entry points of libkvsepa and the library's state (one process, one caller at a
// time: the program calls it from its GUI thread only).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Amount.h"
#include "BankDirectory.h"
#include "BankNumbers.h"
#include "Payments.h"
#include "SepaText.h"
#include "SepaToolsApi.h"
#include "XmlFiles.h"

namespace kv::sepa {
namespace {

// Longest data, temp or user path that Initialise accepts, in bytes: 200 passes, 201 is refused.
constexpr std::size_t kMaxPath = 200;
constexpr const char* kVersion = "kvsepa 1.0";

// An empty Path means logging is off, whatever Content holds. Content is a mask of the kLog bits
// below, so 5 writes errors and calls but no payments.
struct LogSettings {
  std::string Path;
  int Content = 0;
  bool CrLf = false;
};

// Initialised is the gate that most entry points test first. The two user maps mirror the files
// under UserPath and are written back whole after a change. Written and Errors hold the result of
// the last conversion until the next one, FreeDTAVars or Free.
struct Library {
  bool Initialised = false;
  std::string DataPath, TempPath, UserPath;
  BankDirectory Banks;
  std::map<std::string, std::string> UserBic;   // bank code -> BIC
  std::map<std::string, std::string> UserIban;  // bank code TAB account -> IBAN
  LogSettings Log;
  std::vector<SepaProtocolRecord> Written, Errors;
};

// The one instance is built on first use, so an entry point may be called before Init and finds a
// default state with Initialised false and no log.
Library& Lib() {
  static Library lib;
  return lib;
}

// Bits, not levels: LogLine tests its kind against Content with a bitwise and, so a further kind
// needs a free power of two.
constexpr int kLogErrors = 1, kLogPayments = 2, kLogCalls = 4;

// The local time now in one of the library's forms.
enum class TimeForm { Log, Id, Iso };

// The Log form ends in a blank because LogLine puts its text straight after it. The Id form is 14
// digits, which the length of the message id counts on.
std::string Now(TimeForm form) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[64];
  switch (form) {
    case TimeForm::Log: std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S ", &tm); break;
    case TimeForm::Id: std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &tm); break;
    case TimeForm::Iso: std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm); break;
  }
  return buffer;
}

// Opens, appends and closes for every line, so no handle stays open between calls. A file that
// cannot be opened loses the line without an error. Binary mode leaves the line end to CrLf alone.
void LogLine(int kind, const std::string& text) {
  const LogSettings& log = Lib().Log;
  if (log.Path.empty() || (log.Content & kind) == 0) return;
  std::ofstream out(log.Path, std::ios::app | std::ios::binary);
  out << Now(TimeForm::Log) << text << (log.CrLf ? "\r\n" : "\n");
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Gives "/var/log" for "/var/log/a.txt" and "." for "a.txt". The root needs its own case: for
// "/a.txt" the slash is at 0 and the cut would be an empty string.
std::string DirOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Returns the code unchanged, so an entry point can wrap its result in it. The line is written
// after the call has finished, hence with the log settings that the call left behind.
int32_t Answer(const char* call, int32_t code) {
  LogLine(kLogCalls, std::string(call) + " = " + std::to_string(code));
  return code;
}

// Writes the bytes into a new file beside path (made exclusively, so nothing planted
// there is followed or truncated), flushes it and renames it over path.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  // The name is built on the full target path so that both files lie in one directory; rename
  // works only within one file system. mkstemp overwrites the six X in place, which is why it gets
  // data() of a writable string.
  std::string temp = path + ".kvtmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // The mode of the file it replaces; a new file is readable for all, writable for its owner.
  struct stat old {};
  (void)fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  std::size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from done until the whole text is
  // out. A text of no bytes skips the loop and gives an empty file.
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal before any byte was written is no failure; the same piece is tried again with ok
    // still true.
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, otherwise the loop could spin without progress.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The bytes must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && fsync(fd) == 0;
  // close stands on the left of the && so that it runs after an earlier failure too and the
  // descriptor is not leaked. An error it reports also stops the rename.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

// The user lists: one entry a line, fields separated by TAB.
std::string UserFile(const char* name) { return Lib().UserPath + "/SepaUserData/" + name; }

// The key is the first keyFields fields with the TABs between them, the value is the rest of the
// line. With keyFields 2, "37040044 TAB 532013000 TAB DE89..." is cut at index 18, the second TAB,
// which gives the same key that AddUserIBAN builds.
bool LoadUserList(const char* name, std::size_t keyFields, std::map<std::string, std::string>& out) {
  out.clear();
  std::ifstream in(UserFile(name), std::ios::binary);
  // No file yet is an empty list and a success. Any other failure must be reported: starting with
  // an empty map would let the next save replace a list that could not be read.
  if (!in) return errno == ENOENT;
  std::string line;
  while (std::getline(in, line)) {
    // Lists with CR LF line ends load as well; the CR would otherwise become part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t cut = std::string::npos, from = 0;
    for (std::size_t k = 0; k < keyFields; ++k) {
      cut = line.find('\t', from);
      if (cut == std::string::npos) break;
      from = cut + 1;
    }
    // A line with fewer TABs than the key needs is skipped and does not fail the load. It is gone
    // from the file after the next save.
    if (cut == std::string::npos) continue;
    // When a key occurs twice, the later line wins.
    out[line.substr(0, cut)] = line.substr(cut + 1);
  }
  return true;
}

// Written by temporary file and rename, so a failure never leaves half a list.
int32_t SaveUserList(const char* name, const std::map<std::string, std::string>& list) {
  // The whole list is written anew in key order. A key of two fields already carries its inner
  // TAB, so one loop serves both lists.
  std::string text;
  for (const auto& [key, value] : list) text += key + '\t' + value + '\n';
  return ReplaceFile(UserFile(name), text) ? 0 : -17;
}

// Hands a string to a caller's buffer whole or not at all; a cut bank code or IBAN would look like
// a different one.
int32_t CopyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return SEPA_BAD_ARGUMENT;
  // Equal sizes are refused because the terminating zero needs a byte: the 10 characters of
  // kVersion need a size of 11.
  if (text.size() >= static_cast<std::size_t>(size)) return SEPA_BAD_ARGUMENT;
  CopyField(out, static_cast<std::size_t>(size), text);
  return 0;
}

// Puts an error into the record type used for written payments, so GetDTAProtokoll can serve both
// lists. The fields not set here stay zeroed.
SepaProtocolRecord ErrorRecord(const LineError& e, const std::string& date) {
  SepaProtocolRecord r{};
  CopyField(r.AusfDatum, sizeof r.AusfDatum, date);
  CopyField(r.EmpfName, sizeof r.EmpfName, SepaText(e.Name, 70));
  CopyField(r.EmpfIBAN, sizeof r.EmpfIBAN, CompactNumber(e.Iban));
  CopyField(r.Betrag, sizeof r.Betrag, SepaText(e.Amount, 12));
  // The error text in the two remittance fields, cut at 70 characters each.
  const std::size_t first = Utf8CutLength(e.Text, 70);
  CopyField(r.Zweck1, sizeof r.Zweck1, std::string_view(e.Text).substr(0, first));
  CopyField(r.Zweck2, sizeof r.Zweck2, std::string_view(e.Text).substr(first));
  return r;
}

// For errors of the conversion as a whole: name, IBAN and amount stay empty. Errors of single
// lines go through ErrorRecord directly in Convert.
void AddError(const std::string& text, const std::string& date) {
  Lib().Errors.push_back(ErrorRecord({0, text, "", "", ""}, date));
  LogLine(kLogErrors, "Fehler " + text);
}

// Expects ddmmyyyy. The digits are tested before std::stoi, which would throw on letters.
bool ValidRecordDate(const std::string& d) {
  if (d.size() != 8) return false;
  for (char c : d)
    if (c < '0' || c > '9') return false;
  const int day = std::stoi(d.substr(0, 2)), month = std::stoi(d.substr(2, 2));
  return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Checks the request, reads and checks the file, builds the XML in memory, puts it in place and
// only then fills Written. A failure at an earlier step therefore returns with Written empty and
// at least one entry in Errors.
int32_t Convert(const SepaConvertRecord& rec) {
  Library& lib = Lib();
  // Cleared before the first check, so that the protocol never mixes two conversions, even when
  // this one is refused at once.
  lib.Written.clear();
  lib.Errors.clear();
  const std::string csv = FieldText(rec.CsvFile, sizeof rec.CsvFile);
  const std::string xml = FieldText(rec.XmlFile, sizeof rec.XmlFile);
  const std::string date = FieldText(rec.Date, sizeof rec.Date);
  LogLine(kLogCalls, "ConvertCSVtoXML " + csv + " -> " + xml);
  ColumnMap map{};
  bool mapOk = true;
  // The range is tested here without knowing the file. A number within 1 to 99 but beyond the
  // columns of a line gives an empty field in ReadPayments.
  for (std::size_t k = 0; k < map.size(); ++k) {
    map[k] = rec.ColumnMap[k];
    if (map[k] < 1 || map[k] > 99) mapOk = false;
  }
  // Source and target must differ by name, since the finished XML is renamed over the target and
  // would replace the payment file.
  if (csv.empty() || xml.empty() || csv == xml || !ValidRecordDate(date) || !mapOk ||
      FieldText(rec.FileKind, sizeof rec.FileKind) != "T") {
    AddError("Der Konvertierungs-Satz ist unvollständig (Dateien, Datum, Spalten, Art)", date);
    return SEPA_CONVERT_BAD_RECORD;
  }
  std::ifstream in(csv, std::ios::binary);
  if (!in) {
    AddError("Datei kann nicht gelesen werden: " + csv, date);
    return SEPA_CONVERT_NO_FILE;
  }
  std::stringstream bytes;
  // An empty file leaves the buffer empty; ReadPayments then finds no payment and the call ends in
  // SEPA_CONVERT_NO_PAYMENTS.
  bytes << in.rdbuf();
  const PaymentSet set = ReadPayments(FileBytesToUtf8(bytes.str()), map);
  for (const LineError& e : set.Errors) {
    lib.Errors.push_back(ErrorRecord(e, date));
    LogLine(kLogErrors, "Fehler " + e.Text);
  }
  // One faulty line stops the whole file: the good payments are not written, and all line errors
  // are already in the list for the caller to show.
  if (!set.Errors.empty()) return SEPA_CONVERT_LINE_ERRORS;
  if (set.Payments.empty()) {
    AddError("Keine Zahlung in der Datei " + csv, date);
    return SEPA_CONVERT_NO_PAYMENTS;
  }

  XmlHeader header;
  // Unique per file: the second, the process and a running number within the process
  // (two files in one second); at most 25 characters, so the end-to-end ids built on it
  // stay within their 35.
  static unsigned sequence = 0;
  // Runs 1 to 999, then 0, so it adds at most three digits.
  sequence = (sequence + 1) % 1000;
  // The parts add up to 2 + 14 + 1 + 4 + 1 + 3 = 25 characters at most. The two modulo operations
  // hold that limit.
  header.MessageId = "KV" + Now(TimeForm::Id) + "-" + std::to_string(getpid() % 10000) + "-" + std::to_string(sequence);
  header.CreatedAt = Now(TimeForm::Iso);
  // Turns ddmmyyyy into the ISO form: "05032025" becomes "2025-03-05".
  header.Date = date.substr(4, 4) + "-" + date.substr(2, 2) + "-" + date.substr(0, 2);
  const std::string ordering = SepaText(FieldText(rec.AuftragName, sizeof rec.AuftragName), 70);
  // front() is valid here because a set without payments has returned above.
  header.InitiatorName = ordering.empty() ? set.Payments.front().PartyName : ordering;
  const std::string text = PainXml(set, header);
  if (text.empty()) {
    AddError("XML-Text konnte nicht erzeugt werden", date);
    return SEPA_CONVERT_WRITE_FAILED;
  }
  // A new file beside the target, renamed over it when complete.
  if (!ReplaceFile(xml, text)) {
    AddError("XML-Datei kann nicht geschrieben werden: " + xml, date);
    return SEPA_CONVERT_WRITE_FAILED;
  }

  // Records follow the blocks, not the lines. With payments of accounts A, B, A the protocol lists
  // payments 0, 2, 1.
  for (std::size_t b = 0; b < set.Blocks.size(); ++b) {
    for (std::size_t i : set.Blocks[b].Payments) {
      const Payment& p = set.Payments[i];
      SepaProtocolRecord r{};
      // b is the position of the block in the set, and i below is the position in set.Payments,
      // not within the block. Mixing them up would give ids that belong to another payment.
      CopyField(r.PmtInfId, sizeof r.PmtInfId, BlockId(header.MessageId, b));
      CopyField(r.AusfDatum, sizeof r.AusfDatum, date);
      CopyField(r.AuftragName, sizeof r.AuftragName, p.PartyName);
      CopyField(r.AuftragBIC, sizeof r.AuftragBIC, p.PartyBic);
      CopyField(r.AuftragIBAN, sizeof r.AuftragIBAN, p.PartyIban);
      CopyField(r.AuftragCI, sizeof r.AuftragCI, p.CreditorId);
      CopyField(r.EmpfName, sizeof r.EmpfName, p.OtherName);
      CopyField(r.EmpfBIC, sizeof r.EmpfBIC, p.OtherBic);
      CopyField(r.EmpfIBAN, sizeof r.EmpfIBAN, p.OtherIban);
      CopyField(r.Betrag, sizeof r.Betrag, CentsText(p.Cents));
      CopyField(r.EndToEndId, sizeof r.EndToEndId, EndToEndId(header.MessageId, i));
      CopyField(r.MandatId, sizeof r.MandatId, p.MandateId);
      CopyField(r.MandatDatum, sizeof r.MandatDatum, p.MandateDate);
      CopyField(r.SequenceType, sizeof r.SequenceType, p.SequenceType);
      // The total of the block, repeated in the record of every payment in it.
      CopyField(r.SammlerSumme, sizeof r.SammlerSumme, CentsText(set.Blocks[b].Cents));
      CopyField(r.Zweck1, sizeof r.Zweck1, p.Remittance.substr(0, 70));
      // A text of 100 characters is split into 70 and 30. The size test is needed because substr
      // throws when it starts beyond the end.
      if (p.Remittance.size() > 70) CopyField(r.Zweck2, sizeof r.Zweck2, p.Remittance.substr(70, 70));
      lib.Written.push_back(r);
      LogLine(kLogPayments, "Zahlung " + std::to_string(p.Line) + " " + p.OtherName + " " + p.OtherIban + " " +
                                CentsText(p.Cents));
    }
  }
  LogLine(kLogPayments, (set.DirectDebit ? "pain.008.001.02 " : "pain.001.001.03 ") + xml + " : " +
                            std::to_string(set.Payments.size()) + " Zahlungen, Summe " + CentsText(set.Cents));
  return 0;
}

// Bank code and account of the countries whose IBAN holds them in fixed places.
struct NationalParts {
  const char* Country;
  std::size_t CodeFrom, CodeLength, AccountFrom, AccountLength;
};
// Places count from 0, after two country letters and two check digits. In each row the account
// starts where the code ends and runs to the end of the IBAN: for DE 4 + 8 = 12 and 12 + 10 = 22.
constexpr NationalParts kNational[] = {
    {"DE", 4, 8, 12, 10}, {"AT", 4, 5, 9, 11}, {"CH", 4, 5, 9, 12},
    {"LI", 4, 5, 9, 12},  {"NL", 4, 4, 8, 10}, {"PL", 4, 8, 12, 16},
};

// Fills the record step by step, so a negative answer can come with a partly filled one: -7 leaves
// the country alone, while -10 and -8 leave country, bank code and, if it fits, the account.
int32_t BankData(const char* ibanText, SepaBankRecord* bank) {
  Library& lib = Lib();
  if (!lib.Initialised) return SEPA_NOT_INITIALISED;
  if (!bank) return SEPA_BAD_ARGUMENT;
  *bank = SepaBankRecord{};
  const std::string iban = CompactNumber(Text(ibanText));
  // The fixed cuts below rely on this check; its code goes to the caller as it is.
  if (const int code = CheckIban(iban); code != 0) return code;
  CopyField(bank->Country, sizeof bank->Country, iban.substr(0, 2));
  const NationalParts* parts = nullptr;
  for (const NationalParts& n : kNational)
    if (iban.compare(0, 2, n.Country) == 0) parts = &n;
  if (!parts) return -7;
  const std::string code = iban.substr(parts->CodeFrom, parts->CodeLength);
  std::string account = iban.substr(parts->AccountFrom, parts->AccountLength);
  // Drops leading zeros but keeps one digit: "0532013000" becomes "532013000", and ten zeros lose
  // nine and become "0".
  account.erase(0, account.find_first_not_of('0') == std::string::npos ? account.size() - 1
                                                                        : account.find_first_not_of('0'));
  CopyField(bank->BLZ, sizeof bank->BLZ, code);
  // An account too long for the field, with its terminating zero, leaves Konto empty; a shortened
  // number would be wrong.
  if (account.size() < sizeof bank->Konto) CopyField(bank->Konto, sizeof bank->Konto, account);
  // The user's entry goes before the directory and works without one and for every country of the
  // table. Name and town stay empty in this case.
  if (const auto it = lib.UserBic.find(code); it != lib.UserBic.end()) {
    CopyField(bank->BIC, sizeof bank->BIC, it->second);
    return 0;
  }
  if (iban.compare(0, 2, "DE") != 0) return 0;  // no directory for these countries: IBAN only
  // Init succeeds without BLZ.dat, so a missing directory shows up here, once a German bank code
  // is not in the user list.
  if (lib.Banks.state() != BankDirectory::State::Loaded) return -10;
  const auto entry = lib.Banks.Find(code);
  if (!entry || entry->Bic.empty()) return -8;
  CopyField(bank->BIC, sizeof bank->BIC, entry->Bic);
  CopyField(bank->BankName, sizeof bank->BankName, entry->Name);
  CopyField(bank->Ort, sizeof bank->Ort, entry->Town);
  return 0;
}

// Each cause has its own code, tested from the cheap checks to the file system. The state is taken
// over after the directory checks, and Initialised is set last.
int32_t Initialise(const std::string& data, const std::string& temp, const std::string& user, int32_t create) {
  Library& lib = Lib();
  // A failed second Init leaves the library closed; it does not go on with the earlier state.
  lib.Initialised = false;
  if (user.empty()) return -14;
  if (data.size() > kMaxPath) return -5;
  if (temp.size() > kMaxPath) return -6;
  if (user.size() > kMaxPath) return -11;
  if (!IsDir(data)) return -1;
  if (!IsDir(temp)) return -2;
  if (!IsDir(user)) return -13;
  if (access(user.c_str(), W_OK) != 0) return -16;
  const std::string userData = user + "/SepaUserData";
  // Only create equal to 1 permits making the directory, open to its owner alone. A missing
  // directory without that permission and a failed mkdir both give -15.
  if (!IsDir(userData) && (create != 1 || mkdir(userData.c_str(), 0700) != 0)) return -15;
  // The paths must be set before the lists are loaded, because UserFile builds its names from
  // Lib().UserPath.
  lib.DataPath = data;
  lib.TempPath = temp;
  lib.UserPath = user;
  if (!LoadUserList("UserBIC.txt", 1, lib.UserBic) || !LoadUserList("UserIBAN.txt", 2, lib.UserIban)) return -17;
  // Damaged and missing are treated differently: a damaged directory fails Init with -10, a
  // missing one is logged and accepted.
  const auto state = lib.Banks.Load(data + "/BLZ.dat");
  if (state == BankDirectory::State::Damaged) {
    LogLine(kLogErrors, "BLZ.dat beschädigt in Zeile " + std::to_string(lib.Banks.BadLine()));
    return -10;
  }
  LogLine(kLogCalls, state == BankDirectory::State::Missing
                         ? std::string("BLZ.dat fehlt in ") + data + ": BIC nur aus der Benutzerliste"
                         : "BLZ.dat: " + std::to_string(lib.Banks.size()) + " Bankleitzahlen");
  lib.Initialised = true;
  return 0;
}

// The argument checks come before the action is looked at, so action 4, which ends logging, also
// needs a path of five bytes and valid values. The settings change after the file could be opened;
// a failure keeps the previous log.
int32_t OpenLog(const std::string& path, int32_t action, int32_t content, int32_t lineEnd) {
  if (path.size() < 5) return -1;
  if (action < 1 || action > 4) return -2;
  if (content < 1 || content > 15) return -3;
  if (lineEnd != 1 && lineEnd != 2) return SEPA_BAD_ARGUMENT;
  LogSettings& log = Lib().Log;
  if (action == 4) {
    log = {};
    return 0;
  }
  const std::string dir = DirOf(path);
  if (!IsDir(dir)) return -5;
  if (access(dir.c_str(), W_OK) != 0) return -6;
  if (action == 1) {
    // Action 1 empties the file. The stream is closed again at the end of the block; LogLine opens
    // the file anew.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return -7;
  } else {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // Actions 2 and 3 both append and create a missing file. They differ in the code for a failed
    // open, -8 against -7.
    if (!out) return action == 2 ? -8 : -7;
  }
  log.Path = path;
  log.Content = content;
  log.CrLf = lineEnd == 1;
  LogLine(kLogCalls, std::string(kVersion) + " Log-Datei " + path);
  return 0;
}

// No exception may cross the C interface into the caller. Anything thrown inside, such as a failed
// allocation, becomes SEPA_INTERNAL_ERROR; changes made before the throw remain.
template <typename F>
int32_t Guard(F&& f) {
  try {
    return f();
  } catch (...) {
    return SEPA_INTERNAL_ERROR;
  }
}

}  // namespace
}  // namespace kv::sepa

using namespace kv::sepa;

extern "C" {

// Keeps the entry points in the symbol table of the shared library even when it is built with
// hidden visibility.
#define KV_EXPORT __attribute__((visibility("default")))

KV_EXPORT int32_t SepaTools_SetLogFile(const char* path, int32_t action, int32_t content, int32_t lineEnd) {
  return Guard([&] { return OpenLog(Text(path), action, content, lineEnd); });
}

// Changes the mask without touching the path, so without an open log it has no visible effect, and
// a later SetLogFile sets its own mask.
KV_EXPORT int32_t SepaTools_SetLogFileInhalt(int32_t content) {
  if (content < 1 || content > 15) return -3;
  Lib().Log.Content = content;
  return 0;
}

KV_EXPORT int32_t SepaTools_Init(const char* dataPath, const char* tempPath, const char* userPath, int32_t create) {
  return Guard([&] { return Answer("Init", Initialise(Text(dataPath), Text(tempPath), Text(userPath), create)); });
}

// The log line comes first because the settings are reset below, and for the same reason the
// result does not pass through Answer. The loaded bank directory stays in memory but is out of
// reach until the next Init.
KV_EXPORT int32_t SepaTools_Free(void) {
  return Guard([&] {
    Library& lib = Lib();
    LogLine(kLogCalls, "Free");
    lib.Initialised = false;
    lib.Written.clear();
    lib.Errors.clear();
    lib.UserBic.clear();
    lib.UserIban.clear();
    lib.Log = {};
    return 0;
  });
}

// Accepts one combination, version 6 with country 0, and stores nothing. The version is tested
// first, so two wrong values give -1.
KV_EXPORT int32_t SepaTools_SetVersionUndLand(int32_t version, int32_t country) {
  if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
  return Guard([&] { return Answer("SetVersionUndLand", version != 6 ? -1 : country != 0 ? -2 : 0); });
}

KV_EXPORT int32_t SepaTools_SetOptions(const SepaOptionsRecord* options) {
  if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
  return Guard([&] { return Answer("SetOptions", !options || options->Version != 1 ? SEPA_BAD_ARGUMENT : 0); });
}

KV_EXPORT int32_t SepaTools_GetBLZKonto(const char* iban, SepaBankRecord* bank) {
  return Guard([&] { return BankData(iban, bank); });
}

// The two checks return before Convert runs, so they leave the protocol of the previous conversion
// untouched.
KV_EXPORT int32_t SepaTools_ConvertCSVtoXML(const SepaConvertRecord* convert) {
  if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
  if (!convert) return SEPA_BAD_ARGUMENT;
  return Guard([&] { return Answer("ConvertCSVtoXML", Convert(*convert)); });
}

// Reads the lists one record per call. The caller starts with index 1 and repeats the call until
// SEPA_LIST_END; kind 0 gives the written payments, kind 1 the errors.
KV_EXPORT int32_t SepaTools_GetDTAProtokoll(SepaProtocolRecord* entry, int32_t kind, int32_t* index) {
  if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
  if (!entry || !index || (kind != 0 && kind != 1)) return SEPA_BAD_ARGUMENT;
  const auto& list = kind == 0 ? Lib().Written : Lib().Errors;
  if (*index < 1 || static_cast<std::size_t>(*index) > list.size()) {
    *entry = SepaProtocolRecord{};
    return SEPA_LIST_END;
  }
  *entry = list[static_cast<std::size_t>(*index - 1)];
  // Moved on only after a record was handed out; at the end of the list the index stays as it is.
  ++*index;
  return 0;
}

KV_EXPORT int32_t SepaTools_FreeDTAVars(void) {
  Lib().Written.clear();
  Lib().Errors.clear();
  return 0;
}

// Needs no Init, like the BIC and creditor checks below. 0 means valid, any other value is the
// code of CheckIban.
KV_EXPORT int32_t SepaTools_CheckIBAN(const char* iban) {
  return Guard([&] { return CheckIban(CompactNumber(Text(iban))); });
}

KV_EXPORT int32_t SepaTools_CheckIBAN_Strong(const char* iban) { return SepaTools_CheckIBAN(iban); }

// Tests the form alone. ReadPayments also asks IsSchemaBic, so a BIC accepted here can still be
// refused in a payment file.
KV_EXPORT int32_t SepaTools_GetBICInfo(const char* bic) {
  return Guard([&] { return IsBicForm(CompactNumber(Text(bic))) ? 0 : -1; });
}

KV_EXPORT int32_t SepaTools_CheckCI(const char* ci) {
  return Guard([&] { return IsCreditorId(CompactNumber(Text(ci))) ? 0 : -1; });
}

KV_EXPORT int32_t SepaTools_AddUserBIC(const char* bankCode, const char* bic) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    const std::string code = CompactNumber(Text(bankCode)), b = CompactNumber(Text(bic));
    // A TAB in the code would shift the fields of the saved line, and the next load would cut the
    // key too early.
    if (code.empty() || code.find('\t') != std::string::npos || !IsBicForm(b)) return SEPA_BAD_ARGUMENT;
    Lib().UserBic[code] = b;
    return SaveUserList("UserBIC.txt", Lib().UserBic);
  });
}

// An unknown code gives -1 without writing the file.
KV_EXPORT int32_t SepaTools_DelUserBIC(const char* bankCode) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    if (Lib().UserBic.erase(CompactNumber(Text(bankCode))) == 0) return -1;
    return SaveUserList("UserBIC.txt", Lib().UserBic);
  });
}

KV_EXPORT int32_t SepaTools_GetUserBIC(const char* bankCode, char* bic, int32_t size) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    const auto it = Lib().UserBic.find(CompactNumber(Text(bankCode)));
    if (it == Lib().UserBic.end()) return -1;
    return CopyOut(it->second, bic, size);
  });
}

// Walks the map in key order, so when several bank codes share the BIC the smallest code by text
// comparison is returned.
KV_EXPORT int32_t SepaTools_FindUserBIC(const char* bic, char* bankCode, int32_t size) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    const std::string wanted = CompactNumber(Text(bic));
    for (const auto& [code, b] : Lib().UserBic)
      if (b == wanted) return CopyOut(code, bankCode, size);
    return -1;
  });
}

// The key is code TAB account, both through CompactNumber. Del and Get build it the same way; a
// change in one place would make stored entries unfindable.
KV_EXPORT int32_t SepaTools_AddUserIBAN(const char* bankCode, const char* account, const char* iban) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    const std::string code = CompactNumber(Text(bankCode)), acc = CompactNumber(Text(account));
    const std::string i = CompactNumber(Text(iban));
    if (code.empty() || acc.empty() || CheckIban(i) != 0) return SEPA_BAD_ARGUMENT;
    Lib().UserIban[code + '\t' + acc] = i;
    return SaveUserList("UserIBAN.txt", Lib().UserIban);
  });
}

KV_EXPORT int32_t SepaTools_DelUserIBAN(const char* bankCode, const char* account) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    if (Lib().UserIban.erase(CompactNumber(Text(bankCode)) + '\t' + CompactNumber(Text(account))) == 0) return -1;
    return SaveUserList("UserIBAN.txt", Lib().UserIban);
  });
}

KV_EXPORT int32_t SepaTools_GetUserIBAN(const char* bankCode, const char* account, char* iban, int32_t size) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    const auto it = Lib().UserIban.find(CompactNumber(Text(bankCode)) + '\t' + CompactNumber(Text(account)));
    if (it == Lib().UserIban.end()) return -1;
    return CopyOut(it->second, iban, size);
  });
}

// Returns the whole key, so the caller gets code and account in one string, has to split it at the
// TAB, and needs a buffer for both.
KV_EXPORT int32_t SepaTools_FindUserIBAN(const char* iban, char* bankCodeAndAccount, int32_t size) {
  return Guard([&] {
    if (!Lib().Initialised) return SEPA_NOT_INITIALISED;
    const std::string wanted = CompactNumber(Text(iban));
    for (const auto& [key, i] : Lib().UserIban)
      if (i == wanted) return CopyOut(key, bankCodeAndAccount, size);
    return -1;
  });
}

KV_EXPORT int32_t SepaTools_Version(char* text, int32_t size) { return CopyOut(kVersion, text, size); }

// The entry points the program binds but this library does not carry out.
#define KV_SEPA_UNSUPPORTED(name) \
  KV_EXPORT int32_t name(void) { return SEPA_NOT_SUPPORTED; }
// None of these looks at the state, so the answer is the same before and after Init.
KV_SEPA_UNSUPPORTED(SepaTools_GetBIC)
KV_SEPA_UNSUPPORTED(SepaTools_CreateXML)
KV_SEPA_UNSUPPORTED(SepaTools_CreateXMLExt)
KV_SEPA_UNSUPPORTED(SepaTools_WriteXML)
KV_SEPA_UNSUPPORTED(SepaTools_WriteXMLExt)
KV_SEPA_UNSUPPORTED(SepaTools_CloseXML)
KV_SEPA_UNSUPPORTED(SepaTools_Info)
KV_SEPA_UNSUPPORTED(SepaTools_CheckIBANLand)
KV_SEPA_UNSUPPORTED(SepaTools_CheckSEPATeilnahme)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertBLZKonto)
KV_SEPA_UNSUPPORTED(SepaTools_GetBankInfo)
KV_SEPA_UNSUPPORTED(SepaTools_GetIBANLand)
KV_SEPA_UNSUPPORTED(SepaTools_GetSEPABank)
KV_SEPA_UNSUPPORTED(SepaTools_GetBLZ)
KV_SEPA_UNSUPPORTED(SepaTools_CheckPruefziffer)
KV_SEPA_UNSUPPORTED(SepaTools_XMLLesenInit)
KV_SEPA_UNSUPPORTED(SepaTools_XMLLesen)
KV_SEPA_UNSUPPORTED(SepaTools_XMLLesenClose)
KV_SEPA_UNSUPPORTED(SepaTools_SetErfahrung)
KV_SEPA_UNSUPPORTED(SepaTools_FindBLZ)
KV_SEPA_UNSUPPORTED(SepaTools_XMLSetId)
KV_SEPA_UNSUPPORTED(SepaTools_XMLGetData)
KV_SEPA_UNSUPPORTED(SepaTools_XMLFreeData)
KV_SEPA_UNSUPPORTED(SepaTools_SearchBLZ)
KV_SEPA_UNSUPPORTED(SepaTools_ReadDTA)
KV_SEPA_UNSUPPORTED(SepaTools_GetDTAInfo)
KV_SEPA_UNSUPPORTED(SepaTools_PutDTAInfo)
KV_SEPA_UNSUPPORTED(SepaTools_WriteDTAtoXML)
KV_SEPA_UNSUPPORTED(SepaTools_GetTargetDatum)
KV_SEPA_UNSUPPORTED(SepaTools_IsTargetDatum)
KV_SEPA_UNSUPPORTED(SepaTools_GetDTAFehler)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertDTAZVtoXML)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertCamtToCSV)
KV_SEPA_UNSUPPORTED(SepaTools_CamtOpen)
KV_SEPA_UNSUPPORTED(SepaTools_CamtRead)
KV_SEPA_UNSUPPORTED(SepaTools_CamtClose)
KV_SEPA_UNSUPPORTED(SepaTools_SetDTIMapping)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertDTI)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertMT940)
KV_SEPA_UNSUPPORTED(SepaTools_CreateAZV)
KV_SEPA_UNSUPPORTED(SepaTools_WriteAZV)
KV_SEPA_UNSUPPORTED(SepaTools_CloseAZV)
KV_SEPA_UNSUPPORTED(SepaTools_GetLandWhg)
KV_SEPA_UNSUPPORTED(SepaTools_CreateXML007)
KV_SEPA_UNSUPPORTED(SepaTools_WriteXML007)
KV_SEPA_UNSUPPORTED(SepaTools_CloseXML007)
KV_SEPA_UNSUPPORTED(SepaTools_CreateCGI)
KV_SEPA_UNSUPPORTED(SepaTools_WriteCGI)
KV_SEPA_UNSUPPORTED(SepaTools_CloseCGI)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertCamt54ToDTI)
KV_SEPA_UNSUPPORTED(SepaTools_ConvertCamt53ToMT940)
KV_SEPA_UNSUPPORTED(SepaTools_CreateAZVN)
KV_SEPA_UNSUPPORTED(SepaTools_WriteAZVN)
KV_SEPA_UNSUPPORTED(SepaTools_CloseAZVN)
KV_SEPA_UNSUPPORTED(SepaTools_XMLGetDataAZVN)
KV_SEPA_UNSUPPORTED(SepaTools_SearchPurposeCodes)
KV_SEPA_UNSUPPORTED(SepaTools_GetPurposeCode)

}  // extern "C"
