/*
 * Moves numbered jobs around by rewriting section names in memory, with Renamed deciding for the
 * other routines which sections belong to a job.
 */
#include "jobs/jobfile/JobSections.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/Text.h"

namespace kv {

namespace {

constexpr std::array<std::string_view, 3> kPrefixes = {"job", "DirExcludeList", "sqlStatement"};

// The new name of a section of job `from` under number `to`; empty when the section
// belongs to another job.
std::string Renamed(const std::string& name, int from, int to) {
  const std::string f = std::to_string(from);
  for (std::string_view prefix : kPrefixes) {
    const std::string base = std::string(prefix) + f;
    if (!AnsiStartsText(base, name)) continue;
    // The result takes the spelling in kPrefixes whatever the case of the name: "JOB3.x" with `to`
    // 4 becomes "job4.x".
    const std::string rest = name.substr(base.size());
    // "job1" and "job1.x" belong to job 1; "job12" does not.
    if (rest.empty() || (prefix == "job" && rest.front() == '.'))
      return std::string(prefix) + std::to_string(to) + rest;
  }
  return {};
}

}  // namespace

// Renaming n to n yields a non-empty name exactly when the section belongs to job n.
bool IsJobSection(const std::string& section, int n) { return !Renamed(section, n, n).empty(); }

void EraseJobSections(IniFile& ini, int n) {
  auto& sections = ini.Sections();
  std::erase_if(sections, [n](const IniFile::Section& s) { return IsJobSection(s.name, n); });
}

void RenumberJobSections(IniFile& ini, int from, int to) {
  if (from == to) return;
  for (IniFile::Section& s : ini.Sections())
    if (std::string r = Renamed(s.name, from, to); !r.empty()) s.name = std::move(r);
}

void SwapJobSections(IniFile& ini, int a, int b) {
  if (a == b) return;
  for (IniFile::Section& s : ini.Sections()) {
    // The else matters: without it a section just renamed from a to b would be turned back at
    // once.
    if (std::string r = Renamed(s.name, a, b); !r.empty()) s.name = std::move(r);
    else if (std::string q = Renamed(s.name, b, a); !q.empty()) s.name = std::move(q);
  }
}

void DeleteJobSections(IniFile& ini, int n, int count) {
  EraseJobSections(ini, n);
  // `count` is the number of jobs before the deletion. With n 1 and count 4, job 2 becomes 1, then
  // 3 becomes 2, so each target number is already vacant.
  for (int i = n + 1; i < count; ++i) RenumberJobSections(ini, i, i - 1);
}

}  // namespace kv
