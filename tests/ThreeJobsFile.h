#pragma once
// A job file of three jobs for the tests of the job commands and the window, and what
// each job holds once the file is read back.
#include <ostream>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace kv::test {

// job0 "Alpha": SuchPfad /a, two folders, SQL; job1 "Beta": SuchPfad /b, one folder,
// no SQL; job2 "Gamma": SuchPfad /c, no folders, SQL.
inline constexpr const char* kThreeJobs =
    "[JobList]\r\n0Alpha=1\r\n1Beta=1\r\n2Gamma=0\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/a\r\nErrorLog_Checked=True\r\n\r\n"
    "[DirExcludeList0]\r\n0/a/x=1\r\n1/a/y=2\r\n\r\n"
    "[sqlStatement0]\r\nCount=1\r\nItem0=[..]select a\r\n\r\n"
    "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/b\r\nErrorLog_Checked=True\r\n\r\n"
    "[DirExcludeList1]\r\n0/b/x=1\r\n\r\n"
    "[job2]\r\nFormVersion=0\r\nSuchPfad_Text=/c\r\nErrorLog_Checked=True\r\n\r\n"
    "[sqlStatement2]\r\nCount=1\r\nItem0=[..]select c\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";

// What job n holds in the file: its name, SuchPfad, folders and SQL ("-" for none).
struct JobData {
  std::string name, path, folders, sql;
  bool operator==(const JobData&) const = default;
  friend void PrintTo(const JobData& d, std::ostream* os) {
    *os << "{" << d.name << " | " << d.path << " | " << d.folders << " | " << d.sql << "}";
  }
};

// The jobs of the list in file order.
inline std::vector<JobData> JobsInFile(const IniFile& ini) {
  std::vector<JobData> out;
  const StringList keys = ini.ReadSection("JobList");
  for (int i = 0; i < keys.Count(); ++i) {
    const std::string n = std::to_string(out.size());
    JobData d;
    d.name = keys[i].substr(n.size());
    d.path = ini.ReadString("job" + n, "SuchPfad_Text", "-");
    const std::string dirs = "DirExcludeList" + n;
    if (ini.SectionExists(dirs)) {
      const StringList lines = ini.ReadSectionValues(dirs);
      for (int j = 0; j < lines.Count(); ++j) d.folders += (d.folders.empty() ? "" : ",") + lines[j];
    } else {
      d.folders = "-";
    }
    d.sql = ini.SectionExists("sqlStatement" + n) ? ini.ReadString("sqlStatement" + n, "Item0", "") : "-";
    out.push_back(d);
  }
  return out;
}

}  // namespace kv::test
