#pragma once
// The row form of the catalogue data files (internal to the catalogue).
#include <cstddef>
#include <vector>

#include "jobs/options/OptionCatalog.h"

namespace kv {

// CheckBox3: listed as a three-state box (its State is stored).
enum class CatalogKind { CheckBox, CheckBox3, ButtonEdit, TextEdit, SpinEdit, TimeEdit, DateEdit, CheckList, RadioGroup, Memo, JobList };

struct CatalogRow {
  const char* name;
  CatalogKind kind;
  unsigned storages;
  const char* caption;
  const char* hint;
};

inline constexpr unsigned kJ = StorageBit(Storage::Job);
inline constexpr unsigned kC = StorageBit(Storage::Common);
inline constexpr unsigned kM = StorageBit(Storage::Mail);

void AddRow(std::vector<OptionSpec>& out, const char* page, const CatalogRow& row);

template <std::size_t N>
void AddRows(std::vector<OptionSpec>& out, const char* page, const CatalogRow (&rows)[N]) {
  for (const CatalogRow& r : rows) AddRow(out, page, r);
}

}  // namespace kv
