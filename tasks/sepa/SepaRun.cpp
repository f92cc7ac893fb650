#include "tasks/sepa/SepaRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "platform/UniqueDir.h"
#include "platform/Text.h"
#include "tasks/sepa/lib/RecordFields.h"
#include "tasks/sepa/StoppableChild.h"
#include "tasks/sepa/lib/TabFields.h"

namespace kv {
namespace {

const std::string kMinus80(80, '-');
const std::string kIndent(23, ' ');

std::string TodayDdMmYyyy() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%d%m%Y", &tm);
  return buffer;
}

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The labelled fields of a protocol record, in the protocol's order.
struct ProtocolField {
  std::size_t Offset, Size;
  const char* Label;
};
constexpr ProtocolField kProtocolFields[] = {
    {0, 36, "     Pmlnfold       : "},     {36, 9, "     AusfDatum      : "},
    {45, 71, "     AuftragName    : "},    {116, 12, "     AuftragBIC     : "},
    {128, 36, "     AuftraglBAN    : "},   {164, 71, "     AuftragAbwName : "},
    {235, 36, "     AuftragCI      : "},   {271, 71, "     EmpfName       : "},
    {342, 12, "     EmpfBIC        : "},   {354, 36, "     EmpfIBAN       : "},
    {390, 71, "     EmpfAbwName    : "},   {461, 5, "     Purpose        : "},
    {466, 13, "     Betrag         : "},   {479, 36, "     EndToEndld     : "},
    {515, 36, "     Mandatld       : "},   {551, 9, "     MandatDatum    : "},
    {560, 5, "     SequenceType   : "},    {576, 13, "     SammlerSumme   : "},
    {589, 71, "     Zweckl         : "},   {660, 71, "     Zweck2         : "},
};

std::string RecordText(const void* record, std::size_t offset, std::size_t size) {
  return sepa::FieldText(static_cast<const char*>(record) + offset, size);
}

// Read-only is the owner's missing write bit: the rename of the new file would go round
// it, and root would not be stopped by the mode at all.
bool ReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool FitsField(const std::string& text, std::size_t size) { return text.size() < size; }

// The library's answer when a BIC is to be derived and its bank directory is missing.
constexpr std::int32_t kNoBankDirectory = -10;

}  // namespace

// The answers of the library calls made in the child, in their order: for each the
// flag whether the call could be made, its value or failure code, the failure text,
// and for a list entry the record.
class ChildWriter {
 public:
  void Answer(const Result<std::int32_t>& r) {
    Int(r.ok() ? 1 : 0);
    Int(r.ok() ? *r : r.status().code);
    const std::string text = r.ok() ? std::string() : r.status().text;
    Int(static_cast<std::int32_t>(text.size()));
    bytes_ += text;
  }
  void Entry(const Result<std::int32_t>& r, const SepaProtocolRecord& entry) {
    Answer(r);
    bytes_.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  void Int(std::int32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  std::string bytes_;
};

namespace {

class ChildReader {
 public:
  explicit ChildReader(const std::string& bytes) : bytes_(bytes) {}
  Result<std::int32_t> Answer() {
    std::int32_t ok = 0, value = 0, size = 0;
    if (!Int(ok) || !Int(value) || !Int(size) || size < 0 || bytes_.size() - at_ < static_cast<std::size_t>(size))
      return Status::Error(-1, "Antwort der Konvertierung unvollständig");
    const std::string text = bytes_.substr(at_, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    if (!ok) return Status::Error(value, text);
    return value;
  }
  Result<std::int32_t> Entry(SepaProtocolRecord& entry) {
    Result<std::int32_t> r = Answer();
    if (bytes_.size() - at_ < sizeof entry) return Status::Error(-1, "Antwort der Konvertierung unvollständig");
    std::memcpy(&entry, bytes_.data() + at_, sizeof entry);
    at_ += sizeof entry;
    return r;
  }

 private:
  bool Int(std::int32_t& v) {
    if (bytes_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// The library's temporary files of the XML ("<xml>.kvtmp-XXXXXX"), left by a killed
// conversion.
void RemoveLibraryTempFiles(const std::string& xmlFile) {
  const std::string folder = ExtractFileDir(xmlFile);
  const std::string stem = ExtractFileName(xmlFile) + ".kvtmp-";
  const UniqueDir dir(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return;
  while (dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0)
      (void)::unlinkat(::dirfd(dir.get()), name.c_str(), 0);  // gone already is as good
  }
}

}  // namespace

SepaRunSetup CurrentSepaRunSetup() {
  SepaRunSetup s;
  s.LibraryPath = SepaLibraryPath();
  s.Folders = CurrentSepaFolders();
  s.ProgramDir = GetExeDir();
  s.CurrentDir = CurrentFolder();
  return s;
}

namespace {

// The protocol file being written, kept open from line to line: a large payment file
// writes millions of lines, and opening the file for each cost most of the run. It is
// flushed at the end of each run (FlushSepaLog) and whenever another file is named.
struct OpenLog {
  std::string path;
  std::ofstream out;
};

OpenLog& TheLog() {
  static OpenLog log;
  return log;
}

// Closes the file: Ok, or the failure of its last lines (-997).
[[nodiscard]] Status CloseLog(OpenLog& log) {
  if (!log.out.is_open()) return Status::Ok();
  log.out.flush();
  Status written = log.out ? Status::Ok() : Status::Error(-997, log.path + " " + SystemErrorText(errno));
  log.out.close();
  log.path.clear();
  return written;
}

}  // namespace

// Each step leaves its lines written to the file when it returns.
struct SepaConversion::LogFlush {
  explicit LogFlush(SepaConversion& conversion) : conversion_(conversion) {}
  LogFlush(const LogFlush&) = delete;
  LogFlush& operator=(const LogFlush&) = delete;
  ~LogFlush() { conversion_.FlushSepaLog(); }

 private:
  SepaConversion& conversion_;
};

void SepaConversion::Fail(Status failure) { failure_ = std::move(failure); }

void SepaConversion::FlushSepaLog() {
  if (Status closed = CloseLog(TheLog()); !closed) Fail(std::move(closed));
}

void SepaConversion::SepaLogLine(const std::string& file, const std::string& line) {
  // Appended rather than loaded and saved whole per line, so a large payment file does
  // not cost the square of its size; UTF-8 behind a byte-order mark from the first line
  // on, as a line may hold any character of the payment file.
  OpenLog& log = TheLog();
  if (log.path != file || !log.out.is_open()) {
    if (Status closed = CloseLog(log); !closed) Fail(std::move(closed));
    const bool created = !PathExists(file);
    log.out.open(file, std::ios::binary | std::ios::app);
    if (!log.out) {
      log.out.close();
      Fail(Status::Error(-998, file + " " + SystemErrorText(errno)));
      return;
    }
    log.path = file;
    if (created) log.out << "\xEF\xBB\xBF";
  }
  log.out << line << "\r\n";
  if (!log.out) {
    Fail(Status::Error(-997, file + " " + SystemErrorText(errno)));
    log.out.close();
    log.path.clear();
  }
}

void SepaConversion::SepaLogError(const std::string& file, const std::string& tag, const std::string& name,
                                  const std::string& text) {
  const std::string number = tag.size() >= 3 ? tag.substr(tag.size() - 3) : tag;
  int code = -999;
  if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) code = std::stoi(number);
  Fail(Status::Error(code, Trim(tag) + " " + Trim(name) + " : Fehler " + Trim(text)));
  SepaLogLine(file, failure_.text);
}

Status SepaConversion::SepaZahlung(const SepaRunSetup& setup, const std::string& paymentFile,
                                   const std::string& xmlFile, const std::string& protocolFile, LibraryLog log) {
  // A. Start.
  failure_ = Status::Ok();
  protocol_ = protocolFile;
  dataFolder_ = setup.Folders.Data;
  const std::string libraryLog = ChangeFileExt(protocolFile, "") + "-Sepa.log";
  SepaLogLine(protocol_, kMinus80);
  SepaLogLine(protocol_, "#001 SepaZahlung Start");
  SepaLogLine(protocol_, kIndent + "Programm :" + setup.ProgramDir);
  SepaLogLine(protocol_, kIndent + "Sepa-Dll :" + setup.LibraryPath);
  SepaLogLine(protocol_, kIndent + "Sepa-Dat :" + setup.Folders.Data);
  SepaLogLine(protocol_, kIndent + "Sepa-Tmp :" + setup.Folders.Temp);
  SepaLogLine(protocol_, kIndent + "Sepa-Usr :" + setup.Folders.User);
  SepaLogLine(protocol_, kIndent + "Sepa-Def :" + IncludeTrailingPathDelimiter(setup.CurrentDir));
  if (!lib_.Load(setup.LibraryPath)) {
    SepaLogError(protocol_, "#008", "SepaZahlung", "Funktionen laden");
  } else {
    SepaLogLine(protocol_, "#002 SepaZahlung Funktionen wurden geladen");
    // B. Library set-up.
    int r = 0;
    if (!FileExists(paymentFile)) {
      // Nothing to check or convert: the run ends here instead of handing the library
      // a file that is not there.
      SepaLogError(protocol_, "#003", "SepaZahlung", "Datei " + paymentFile + " nicht gefunden");
      r = -1;
    } else {
      if (log == LibraryLog::On) {
        const Result<std::int32_t> res = lib_.SetLogFile(libraryLog, 1, 7, 2);
        if (!res.ok()) {
          SepaLogError(protocol_, "#010", "SepaZahlung", "SetLogFile " + res.status().text);
        } else {
          r = *res;
          if (r != 0) SepaLogError(protocol_, "#011", "SepaZahlung", "SetLogFile " + SepaLogFileText(r));
        }
      }
      bool stop = false;
      const Result<std::int32_t> init = lib_.Init(setup.Folders.Data, setup.Folders.Temp, setup.Folders.User, 1);
      if (!init.ok()) {
        SepaLogError(protocol_, "#012", "SepaZahlung", "SepaTools_Init " + init.status().text);
        r = init.status().code;
        stop = true;
      } else if ((r = *init) != 0) {
        SepaLogError(protocol_, "#013", "SepaZahlung", "SepaTools_Init " + SepaInitText(r));
        stop = true;
      }
      if (!stop) {
        const Result<std::int32_t> version = lib_.SetVersionUndLand(6, 0);
        if (!version.ok()) {
          SepaLogError(protocol_, "#016", "SepaZahlung", "SetVersionUndLand " + version.status().text);
        } else if ((r = *version) != 0) {
          SepaLogError(protocol_, "#017", "SepaZahlung", "SetVersionUndLand " + SepaVersionText(r));
          stop = true;
        }
      }
      if (!stop) {
        SepaOptionsRecord options{};
        options.Version = 1;
        const Result<std::int32_t> opt = lib_.SetOptions(options);
        if (!opt.ok()) {
          SepaLogError(protocol_, "#018", "SepaZahlung", "SepaInitOptions " + opt.status().text);
        } else if ((r = *opt) != 0) {
          SepaLogError(protocol_, "#019", "SepaZahlung", "SepaInitOption " + std::to_string(r));
        }
      }
    }
    if (r == 0) {
      SepaLogLine(protocol_, "#021 SepaKonto-Check gestartet");
      const int check = SepaKontoCheck(paymentFile, '\t', 5, 9, 10, 4);
      if (check == kSepaHalted) {
        Fail(Status::Error(kSepaHalted, "von Benutzer angehalten"));
      } else if (check != 0) {
        SepaLogError(protocol_, "#026", "SepaZahlung", "SepaKonto-Check");
      } else {
        SepaLogLine(protocol_, "#022 SepaKonto-Check OK");
        SepaLogLine(protocol_, "#023 SepaDatei-Erstellung gestartet");
        const int made = SepaCSVZahlung(paymentFile, xmlFile, protocol_, libraryLog);
        if (made == kSepaHalted)
          Fail(Status::Error(kSepaHalted, "von Benutzer angehalten"));
        else if (made != 0)
          SepaLogError(protocol_, "#025", "SepaZahlung", "SepaDatei-Erstellung");
        else
          SepaLogLine(protocol_, "#024 SepaDatei-Erstellung OK");
      }
    }
  }
  // E. End.
  SepaLogLine(protocol_, "#009 SepaZahlung Ende");
  FlushSepaLog();
  SepaFree(lib_);
  return failure_;
}

int SepaConversion::CheckLine(int i, std::string& line, char separator, const int iban[2], const int bank[2]) {
  int answer = 0;
  std::vector<std::string> fields = sepa::SplitTabFields(line, separator);
  if (fields.empty()) {
    SepaLogError(protocol_, "#204", "SepaKonto-Check", " Leere Datei " + std::to_string(i) + " " + line);
  } else {
    SepaLogLine(protocol_, "#205 SepaKonto-Check : Spalten " + std::to_string(fields.size()));
    static const char* const kTags[2][2] = {{"#211", "#212"}, {"#221", "#222"}};
    for (int side = 0; side < 2; ++side) {
      const auto column = static_cast<std::size_t>(iban[side]);
      if (fields.size() < column) continue;  // a line without this IBAN column is not checked
      const auto bic = static_cast<std::size_t>(bank[side]);
      // The bank directory is needed only to derive a missing BIC: a line that gives its
      // BIC has its IBAN checked alone.
      const bool bicGiven = bic >= 1 && bic <= fields.size() && !Trim(fields[bic - 1]).empty();
      SepaBankRecord record{};
      const Result<std::int32_t> res =
          bicGiven ? lib_.CheckIBAN(fields[column - 1]) : lib_.GetBLZKonto(fields[column - 1], record);
      if (!res.ok()) {
        SepaLogError(protocol_, kTags[side][0], "SepaKonto-Check", res.status().text);
        answer = -1;
        continue;
      }
      if (*res != 0) {
        SepaLogError(protocol_, kTags[side][1], "SepaKonto-Check", " in Zeile " + std::to_string(i) + " " + line);
        SepaLogLine(protocol_, kIndent + "FeldNr " + std::to_string(column) + " = " + fields[column - 1]);
        SepaLogLine(protocol_, kIndent + "Fehler " + SepaIbanText(*res));
        if (*res == kNoBankDirectory)
          SepaLogLine(protocol_, kIndent + "Zeile " + std::to_string(i) + ": der BIC in Spalte " + std::to_string(bic) +
                                     " fehlt und wird aus der Bankleitzahlen-Datei ermittelt; legen Sie BLZ.dat nach " +
                                     JoinPath(dataFolder_, "BLZ.dat") + " oder tragen Sie den BIC ein");
        continue;
      }
      if (bicGiven) continue;
      if (bic >= 3 && bic <= fields.size()) {
        fields[bic - 1] = RecordText(&record, 24, 12);
        fields[bic - 2] = RecordText(&record, 12, 12);
        fields[bic - 3] = RecordText(&record, 3, 9);
      }
    }
  }
  SepaLogLine(protocol_, "#230 SepaKonto-Check A: " + line);
  line = sepa::JoinTabFields(fields, separator);
  SepaLogLine(protocol_, "#231 SepaKonto-Check B: " + line);
  if (i == 0) {
    if (fields.size() < 5) {
      SepaLogError(protocol_, "#299", "SepaKonto-Check",
                   "Zeile 0 hat " + std::to_string(fields.size()) + " Spalten, der Auftraggeber braucht 5");
      return -2;
    }
    for (std::size_t k = 0; k < 5; ++k) ordering_[k] = fields[k];
  }
  return answer;
}

int SepaConversion::SepaKontoCheck(const std::string& paymentFile, char separator, int firstIban, int secondBank,
                                   int secondIban, int firstBank) {
  const LogFlush flush(*this);
  // The ordering party belongs to this file only.
  for (std::string& text : ordering_) text.clear();
  int answer = 0;
  const int iban[2] = {firstIban, secondIban};
  const int bank[2] = {firstBank, secondBank};
  if (!FileExists(paymentFile)) {
    SepaLogError(protocol_, "#200", "SepaKonto-Check", "Datei fehlt " + paymentFile);
    answer = -1;
  } else {
    SepaLogLine(protocol_, "#201 SepaKonto-Check : Start " + paymentFile);
    StringList lines;
    std::string original;
    Status read = ReadFileBytes(paymentFile, original);
    if (read) read = lines.LoadFromFile(paymentFile);
    if (!read) {
      SepaLogError(protocol_, "#299", "SepaKonto-Check", read.text);
      answer = -1;
    } else if (lines.Count() == 0) {
      SepaLogError(protocol_, "#202", "SepaKonto-Check", "Leere Datei " + paymentFile);
    } else {
      SepaLogLine(protocol_, "#203 SepaKonto-Check : Zeilen " + std::to_string(lines.Count()));
      const StringList before = lines;
      for (int i = 0; i < lines.Count() && answer != -2; ++i) {
        if (StopRequested && StopRequested()) {
          // Halted: the payment file stays as it was, nothing is converted.
          SepaLogLine(protocol_, "#288 SepaKonto-Check : von Benutzer angehalten");
          SepaLogLine(protocol_, "#209 SepaKonto-Check : Ende ");
          return kSepaHalted;
        }
        const int line = CheckLine(i, lines.Lines()[static_cast<std::size_t>(i)], separator, iban, bank);
        if (line != 0) answer = line;
      }
      if (answer == -2) {
        answer = -1;
      } else if (!(lines == before)) {
        // Written by temporary file and rename; the file as the user made it stays
        // beside it as ".bak" the first time the check changes it.
        const std::string backup = paymentFile + ".bak";
        Status saved;
        if (ReadOnlyFile(paymentFile))
          saved = Status::Error(EACCES, "Datei ist schreibgeschützt : " + paymentFile);
        else if (!PathExists(backup))
          saved = WriteFileAtomic(backup, original);
        if (saved) saved = lines.SaveToFile(paymentFile);
        if (!saved) {
          SepaLogError(protocol_, "#299", "SepaKonto-Check", saved.text);
          answer = -1;
        }
      }
    }
  }
  SepaLogLine(protocol_, "#209 SepaKonto-Check : Ende ");
  return answer;
}

int SepaConversion::SepaCSVZahlung(const std::string& paymentFile, const std::string& xmlFile,
                                   const std::string& protocolFile, const std::string& libraryLogFile) {
  const LogFlush flush(*this);
  protocol_ = protocolFile;
  SepaLogLine(protocol_, kMinus80);
  SepaLogLine(protocol_, "#300 SepaCSVZahlung : Start");
  SepaLogLine(protocol_, "     SepaLogZahlung : " + libraryLogFile);
  SepaLogLine(protocol_, "     SepaXmlDatei   : " + xmlFile);
  SepaLogLine(protocol_, "     SepaCsvDatei   : " + paymentFile);
  int answer = 0;
  SepaConvertRecord convert{};
  // The answers of the library: the conversion's and its two lists'. The conversion
  // cannot be broken off inside: it runs with the reading of its lists in a child
  // process, which a halt kills. The library writes the XML to a temporary file that it
  // renames when complete, so a killed conversion leaves no XML; its temporary file is
  // removed here.
  std::string answers;
  bool converted = false;
  // A path cut to fit its field would name another file.
  if (!FitsField(paymentFile, sizeof convert.CsvFile) || !FitsField(xmlFile, sizeof convert.XmlFile)) {
    SepaLogError(protocol_, "#385", "SepaCSVZahlung", "Pfad länger als 255 Zeichen");
    answer = 385;
    answers = ListInto(ChildWriter());
  } else {
    sepa::CopyField(convert.CsvFile, sizeof convert.CsvFile, paymentFile);
    sepa::CopyField(convert.XmlFile, sizeof convert.XmlFile, xmlFile);
    sepa::CopyField(convert.Date, sizeof convert.Date, TodayDdMmYyyy());
    sepa::CopyField(convert.AuftragName, sizeof convert.AuftragName, ordering_[0]);
    sepa::CopyField(convert.AuftragBLZ, sizeof convert.AuftragBLZ, ordering_[1]);
    sepa::CopyField(convert.AuftragKonto, sizeof convert.AuftragKonto, ordering_[2]);
    sepa::CopyField(convert.AuftragBIC, sizeof convert.AuftragBIC, ordering_[3]);
    sepa::CopyField(convert.AuftragIBAN, sizeof convert.AuftragIBAN, ordering_[4]);
    for (int k = 0; k < 12; ++k) convert.ColumnMap[k] = k + 1;
    sepa::CopyField(convert.FileKind, sizeof convert.FileKind, "T");
    const ChildAnswer child = RunStoppable([&] { return ConvertInChild(convert); }, StopRequested);
    if (child.end == ChildAnswer::End::Stopped) {
      RemoveLibraryTempFiles(xmlFile);
      SepaLogLine(protocol_, "#388 SepaCSVZahlung : von Benutzer angehalten");
      SepaLogLine(protocol_, "#309 SepaCSVZahlung : Ende");
      return kSepaHalted;
    }
    if (child.end == ChildAnswer::End::Failed) {
      RemoveLibraryTempFiles(xmlFile);
      SepaLogError(protocol_, "#386", "SepaCheckBIC", child.error);
      SepaLogLine(protocol_, "#309 SepaCSVZahlung : Ende");
      return 386;
    }
    answers = child.bytes;
    converted = true;
  }
  ChildReader reader(answers);
  if (converted) {
    int result = 0;
    const Result<std::int32_t> res = reader.Answer();
    if (!res.ok()) {
      SepaLogError(protocol_, "#386", "SepaCheckBIC", res.status().text);
      answer = 386;
    } else {
      result = *res;
    }
    SepaLogLine(protocol_, "#301 SepaAusgabeXML : " + std::to_string(result));
    // The conversion's own answer decides the step: a refused file has no XML.
    if (result != 0) answer = result;
  }
  SepaProtocolRecord entry{};
  for (int kind = 0; kind < 2; ++kind) {
    while (true) {
      if (StopRequested && StopRequested()) {
        SepaLogLine(protocol_, "#388 SepaCSVZahlung : von Benutzer angehalten");
        SepaLogLine(protocol_, "#309 SepaCSVZahlung : Ende");
        return kSepaHalted;
      }
      const Result<std::int32_t> listed = reader.Entry(entry);
      if (!listed.ok()) {
        SepaLogError(protocol_, "#387", "SepaCheckBIC", listed.status().text);
        answer = 387;
        break;
      }
      SepaLogLine(protocol_, (kind == 0 ? "#302 SepaAusgabeOK  : " : "#303 SepaAusgFehler : ") + std::to_string(*listed));
      for (const ProtocolField& f : kProtocolFields)
        SepaLogLine(protocol_, f.Label + RecordText(&entry, f.Offset, f.Size));
      if (*listed != 0) break;
    }
  }
  SepaLogLine(protocol_, "#309 SepaCSVZahlung : Ende");
  return answer;
}

std::string SepaConversion::ConvertInChild(const SepaConvertRecord& convert) {
  ChildWriter out;
  out.Answer(lib_.ConvertCSVtoXML(convert));
  return ListInto(std::move(out));
}

std::string SepaConversion::ListInto(ChildWriter out) {
  SepaProtocolRecord entry{};
  for (int kind = 0; kind < 2; ++kind) {
    std::int32_t index = 1;
    while (true) {
      const Result<std::int32_t> res = lib_.GetDTAProtokoll(entry, kind, index);
      out.Entry(res, entry);
      if (!res.ok() || *res != 0) break;
    }
  }
  // Its answer carries nothing: the lists are gone either way.
  (void)lib_.FreeDTAVars();
  return out.Bytes();
}

}  // namespace kv
