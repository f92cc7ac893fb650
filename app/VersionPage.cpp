/*
 * Puts the page together line by line: program facts looked up by key in the record, a blank line,
 * then what Qt, libcurl, OpenSSL and the system report. The line helper drops empty values, so a
 * failed OpenSSL load just leaves its line out.
 */
#include "app/VersionPage.h"

#include <QString>
#include <QSysInfo>
#include <QtGlobal>
#include <string_view>

#include "foundation/CryptoParts.h"
#include "foundation/net/HttpClient.h"
#include "jobs/cmdline/OptionString.h"

namespace kv {

namespace {

// The value of "key=value" in the record, or empty.
std::string RecordValue(const StringList& record, std::string_view key) {
  for (int i = 0; i < record.Count(); ++i) {
    const std::string& line = record[i];
    // The '=' must follow at once, so "ProductName" does not match "ProductNameX=1"; the size test
    // comes first to keep that index valid.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
      std::string v = line.substr(key.size() + 1);
      // A "?" counts as no value.
      return v == "?" ? std::string() : v;
    }
  }
  return {};
}

}  // namespace

std::string VersionPageText(const StringList& record) {
  std::string out;
  auto line = [&out](const char* caption, const std::string& value) {
    if (!value.empty()) out += std::string(caption) + "\t" + value + "\n";
  };
  line("Programm", RecordValue(record, "ProductName"));
  line("Version", RecordValue(record, "ProductVersion"));
  line("Hersteller", RecordValue(record, "CompanyName"));
  line("Copyright", RecordValue(record, "LegalCopyright"));
  line("Programmdatei", RecordValue(record, "Program-FileName"));
  line("Erstellt am", RecordValue(record, "Program-FileDate") + " " + RecordValue(record, "Program-FileTime"));
  line("Startparameter", MaskPasswordSwitches(RecordValue(record, "Program-StartPar"), " ,\t\r\n"));
  out += "\n";
  // The first is the Qt loaded at run time, the second the one compiled against; they can differ.
  line("Qt", std::string(qVersion()) + " (übersetzt mit " + QT_VERSION_STR + ")");
  line("libcurl", net::HttpClientVersion());
  const Result<CryptoParts*> crypto = LoadCryptoParts();
  line("OpenSSL", crypto ? (*crypto)->LibraryVersion() : std::string());
  line("System", QSysInfo::prettyProductName().toStdString() + ", Kernel " + QSysInfo::kernelVersion().toStdString());
  return out;
}

}  // namespace kv
