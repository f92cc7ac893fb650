// The engine's settings records read each plain field through its row: every row names
// an option of the catalogue, once, whose kind the field's type is read from (a tick or
// a three-way state from a check box, a number from a number box, a text from a text
// box), so a misspelt name or a field of the wrong type shows here and not in a run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "engine/CompareValues.h"
#include "engine/FileStepSettings.h"
#include "engine/PassRoots.h"
#include "jobs/options/OptionCatalog.h"

namespace kv {
namespace {

bool FitsType(OptionKind kind, bool) { return kind == OptionKind::CheckBox; }
bool FitsType(OptionKind kind, CheckState) { return kind == OptionKind::CheckBox; }
bool FitsType(OptionKind kind, long long) { return kind == OptionKind::SpinEdit; }
bool FitsType(OptionKind kind, const std::string&) {
  return kind == OptionKind::TextEdit || kind == OptionKind::ButtonEdit;
}

template <class Record>
void ExpectRowsFit(const char* record, std::span<const OptionField<Record>> fields) {
  std::set<std::string> seen;
  const Record probe{};
  for (const OptionField<Record>& f : fields) {
    SCOPED_TRACE(std::string(record) + " " + f.option);
    EXPECT_TRUE(seen.insert(f.option).second) << "named twice";
    const OptionSpec* option = OptionCatalog::Instance().Find(f.option);
    ASSERT_NE(option, nullptr) << "no such option";
    std::visit([&](auto member) { EXPECT_TRUE(FitsType(option->kind, probe.*member)) << OptionKindName(option->kind); },
               f.member);
  }
}

TEST(OptionFields, EveryRowNamesAnOptionOfItsFieldsKindOnce) {
  ExpectRowsFit<CompareValues>("CompareValues", CompareOptionFields());
  ExpectRowsFit<RootSettings>("RootSettings", RootOptionFields());
  ExpectRowsFit<FileStepSettings>("FileStepSettings", FileStepOptionFields());
}

}  // namespace
}  // namespace kv
