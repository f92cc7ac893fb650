#include "platform/PartModule.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ProgramParts.h"

namespace kv {
namespace {

// A part that is not there: every call answers the loader's reason with the part's name
// and path, the first outcome is kept, and nothing is loaded.
TEST(PartModule, AMissingPartSaysWhatAndWhereItWasLookedFor) {
  PartModule missing("karveno-nirgends.so", "Der Testteil", PartSymbols::Own);
  const Status first = missing.Load();
  ASSERT_FALSE(first.ok());
  const std::string expected = "Der Testteil " + ProgramPartPath("karveno-nirgends.so") + " konnte nicht geladen werden: ";
  EXPECT_EQ(first.text.rfind(expected, 0), 0u) << first.text;
  EXPECT_GT(first.text.size(), expected.size()) << "the loader's reason is missing";
  EXPECT_EQ(missing.Load().text, first.text);
  const Result<void*> entry = missing.Entry("karveno_entry");
  ASSERT_FALSE(entry.ok());
  EXPECT_EQ(entry.status().text, first.text);
  EXPECT_FALSE(missing.Loaded());
}

}  // namespace
}  // namespace kv
